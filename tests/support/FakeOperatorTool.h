#pragma once
// A real WebSocket server on 127.0.0.1 standing in for the operator's control tool: it accepts
// connections, records every message and close frame it receives and lets a test send text
// (whole or in several frames), binary data and close frames, drop the connection or go away.
//
//   FakeOperatorTool tool;           // an ephemeral port; FakeOperatorTool(port) for a fixed one
//   ... tool.SendText(R"({"type":0,"data":"1"})");

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// A port of 127.0.0.1 that refuses every connection: bound, never listening, and kept from other
// tests (a port that was merely freed may be handed to another server at once).
class RefusingPort {
public:
    RefusingPort();
    ~RefusingPort();
    RefusingPort(const RefusingPort&) = delete;
    RefusingPort& operator=(const RefusingPort&) = delete;
    int Port() const { return port_; }
    std::string Url(const std::string& scheme = "ws", const std::string& path = "/") const {
        return scheme + "://127.0.0.1:" + std::to_string(port_) + path;
    }

private:
    int fd_ = -1;
    int port_ = 0;
};

class FakeOperatorTool {
public:
    struct Message {
        bool text = false;
        std::string data;
        int connection = 0;  // 1 for the first connection accepted
    };
    struct CloseFrame {
        std::uint16_t code = 0;
        std::string reason;
    };

    explicit FakeOperatorTool(int port = 0);
    ~FakeOperatorTool();
    FakeOperatorTool(const FakeOperatorTool&) = delete;
    FakeOperatorTool& operator=(const FakeOperatorTool&) = delete;

    std::string Url() const;  // "ws://127.0.0.1:<port>/"
    int Port() const;

    int Connections() const;
    int OpenConnections() const;
    std::vector<Message> Received() const;
    // The text messages received, in order.
    std::vector<std::string> Texts() const;
    std::vector<CloseFrame> Closes() const;
    // Polls `pred` until it holds or `seconds` of real time have passed.
    static bool WaitFor(const std::function<bool()>& pred, double seconds = 5.0);

    // These act on the latest open connection and return once done.
    void SendText(const std::string& text);
    // One text message in frames of at most `pieceSize` bytes.
    void SendFragmented(const std::string& text, std::size_t pieceSize);
    void SendBinary(const std::vector<std::uint8_t>& bytes);
    void Close(std::uint16_t code, const std::string& reason = "");
    void Drop();  // cuts the TCP connection without a close frame

    // Stops listening and cuts every connection.
    void Stop();

private:
    struct Impl;
    std::shared_ptr<Impl> impl_;
};
