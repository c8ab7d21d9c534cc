#pragma once
// Test-only glTF binary files: a JSON document (nlohmann) plus one binary chunk that accessors
// are appended to.
#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace testsupport {

class GlbWriter {
public:
    nlohmann::json json = nlohmann::json::object();

    // Appends floats (vec2/vec3/vec4/mat4/scalar by `type`) as a new view and accessor; returns
    // the accessor index.
    int AddFloats(const std::vector<float>& values, const std::string& type);
    // Unsigned 16-bit scalars or vec4s (indices, joints).
    int AddUShorts(const std::vector<std::uint16_t>& values, const std::string& type);
    // A sparse vec3 accessor of `count` zeros with the given elements set.
    int AddSparseVec3(int count, const std::vector<std::uint16_t>& indices, const std::vector<float>& values);
    // Appends raw bytes as a buffer view; returns the view index.
    int AddView(const void* data, std::size_t size);

    std::vector<std::uint8_t> Bytes() const;
    void Write(const std::string& path) const;

private:
    std::vector<std::uint8_t> bin_;
    nlohmann::json& Array(const char* name);
};

}  // namespace testsupport
