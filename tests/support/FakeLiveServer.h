#pragma once
// A real WebSocket server on 127.0.0.1 with an ephemeral port, standing in for the live
// platform's message stream. It answers authentication and heartbeat packets the way the
// platform does (both can be switched off), records every binary frame it receives, and lets a
// test send frames, close, drop the connection or write raw bytes.
//
//   FakeLiveServer server;
//   WebSocketLiveClient client({server.Url()}, "auth");
//   ... server.WaitFor([&] { return server.Received().size() >= 2; });

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class FakeLiveServer {
public:
    struct Options {
        bool answerAuthority = true;   // AuthorityResponse to each authentication packet
        bool answerHeartBeat = true;   // HeartBeatResponse with `popularity` to each heartbeat
        std::int32_t popularity = 0;
        int port = 0;  // 0: an ephemeral port
    };

    struct Frame {
        std::vector<std::uint8_t> bytes;
        std::chrono::steady_clock::time_point at;
        int connection = 0;  // 1 for the first connection accepted
    };

    FakeLiveServer();
    explicit FakeLiveServer(Options options);
    ~FakeLiveServer();
    FakeLiveServer(const FakeLiveServer&) = delete;
    FakeLiveServer& operator=(const FakeLiveServer&) = delete;

    std::string Url() const;  // "ws://127.0.0.1:<port>/sub"
    int Port() const;

    int Connections() const;      // WebSocket handshakes accepted so far
    int OpenConnections() const;  // connections not yet closed
    std::vector<Frame> Received() const;
    // The received frames whose packet operation is `operation`.
    std::vector<Frame> Received(std::int32_t operation) const;
    // Polls `pred` until it holds or `seconds` of real time have passed.
    static bool WaitFor(const std::function<bool()>& pred, double seconds = 5.0);

    void SetPopularity(std::int32_t popularity);

    // These act on the latest connection and return once done.
    void Send(std::vector<std::uint8_t> frame);
    void SendText(std::string text);
    // A ServerNotify packet (version 0) carrying `json`.
    void SendNotice(const std::string& json);
    void Close(std::uint16_t code = 1000);
    void Drop();                                   // cuts the TCP connection without a close frame
    void SendRaw(const std::string& bytes);        // bytes outside WebSocket framing
    // Stops reading after the frame now awaited: later frames, a close included, go unanswered.
    // Gives the number of frames received when reading stopped; the awaited one comes after them.
    std::size_t StopReading();

    // Stops listening and cuts every connection.
    void Stop();

private:
    struct Impl;
    std::shared_ptr<Impl> impl_;
};
