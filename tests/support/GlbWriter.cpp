/*
 * Collects binary data and its glTF description, then packs both into a GLB file image. The Add
 * methods append bytes to one shared buffer and record views and accessors in the public `json`,
 * where a test adds meshes, nodes and the rest itself, using the returned indices. Bytes()
 * completes a copy of that document, so more can be added afterwards and the file built again.
 */
#include "GlbWriter.h"

#include <cstring>
#include <fstream>
#include <stdexcept>

namespace testsupport {

namespace {
// Scalars per element, used to turn a value count into an element count: 12 floats of VEC3 make 4
// elements. An unknown type throws before its caller has appended anything.
int Components(const std::string& type) {
    if (type == "SCALAR") return 1;
    if (type == "VEC2") return 2;
    if (type == "VEC3") return 3;
    if (type == "VEC4") return 4;
    if (type == "MAT4") return 16;
    throw std::invalid_argument("type " + type);
}
// Lowest byte first whatever the host's byte order: 0x4E4F534A comes out as 4A 53 4F 4E, the
// letters JSON.
void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
}  // namespace

// Creates the array on first use, so kinds that are not used do not appear in the document.
nlohmann::json& GlbWriter::Array(const char* name) {
    if (!json.contains(name)) json[name] = nlohmann::json::array();
    return json[name];
}

int GlbWriter::AddView(const void* data, std::size_t size) {
    while (bin_.size() % 4) bin_.push_back(0);
    auto& views = Array("bufferViews");
    // The offset is taken after padding and before the data goes in. Three 16-bit values end at
    // byte 6, so the next view starts at 8; the padding belongs to no view's byteLength.
    views.push_back({{"buffer", 0}, {"byteOffset", bin_.size()}, {"byteLength", size}});
    auto* p = static_cast<const std::uint8_t*>(data);
    bin_.insert(bin_.end(), p, p + size);
    return static_cast<int>(views.size()) - 1;
}

int GlbWriter::AddFloats(const std::vector<float>& values, const std::string& type) {
    const int n = Components(type);
    int view = AddView(values.data(), values.size() * 4);
    nlohmann::json a = {{"bufferView", view}, {"componentType", 5126}, {"count", values.size() / n}, {"type", type}};
    if (type == "VEC3") {
        // Bounds per component: (1,5,2) and (3,0,4) give min (1,0,2) and max (3,5,4).
        std::vector<float> lo(3, 1e30f), hi(3, -1e30f);
        for (std::size_t i = 0; i < values.size(); ++i) {
            lo[i % 3] = std::min(lo[i % 3], values[i]);
            hi[i % 3] = std::max(hi[i % 3], values[i]);
        }
        a["min"] = lo;
        a["max"] = hi;
    }
    auto& accessors = Array("accessors");
    accessors.push_back(a);
    return static_cast<int>(accessors.size()) - 1;
}

int GlbWriter::AddUShorts(const std::vector<std::uint16_t>& values, const std::string& type) {
    const int n = Components(type);
    int view = AddView(values.data(), values.size() * 2);
    auto& accessors = Array("accessors");
    accessors.push_back({{"bufferView", view}, {"componentType", 5123}, {"count", values.size() / n}, {"type", type}});
    return static_cast<int>(accessors.size()) - 1;
}

int GlbWriter::AddSparseVec3(int count, const std::vector<std::uint16_t>& indices, const std::vector<float>& values) {
    int iv = AddView(indices.data(), indices.size() * 2);
    int vv = AddView(values.data(), values.size() * 4);
    auto& accessors = Array("accessors");
    // There is no bufferView at the top level, which glTF reads as all zeros before the sparse
    // elements are applied. `values` needs three floats per index: indices {1,3} take six.
    accessors.push_back({{"componentType", 5126},
                         {"count", count},
                         {"type", "VEC3"},
                         {"sparse",
                          {{"count", indices.size()},
                           {"indices", {{"bufferView", iv}, {"componentType", 5123}}},
                           {"values", {{"bufferView", vv}}}}}});
    return static_cast<int>(accessors.size()) - 1;
}

std::vector<std::uint8_t> GlbWriter::Bytes() const {
    nlohmann::json doc = json;
    if (!doc.contains("asset")) doc["asset"] = {{"version", "2.0"}};
    std::vector<std::uint8_t> bin = bin_;
    while (bin.size() % 4) bin.push_back(0);
    if (!bin.empty()) {
        nlohmann::json buffer = {{"byteLength", bin.size()}};
        // A buffer entry the test supplied keeps its other fields; only its length is corrected.
        if (doc.contains("buffers") && !doc["buffers"].empty()) {
            doc["buffers"][0]["byteLength"] = bin.size();
        } else {
            doc["buffers"] = nlohmann::json::array({buffer});
        }
    }
    // Text is padded with spaces, which JSON allows, and the stored chunk length includes them.
    std::string text = doc.dump();
    while (text.size() % 4) text.push_back(' ');
    std::vector<std::uint8_t> out;
    out.insert(out.end(), {'g', 'l', 'T', 'F'});
    Put32(out, 2);
    // File header, then chunk header and text, then the optional binary chunk: 100 bytes of text
    // and 36 of data give 12+8+100+8+36 = 164.
    Put32(out, static_cast<std::uint32_t>(12 + 8 + text.size() + (bin.empty() ? 0 : 8 + bin.size())));
    Put32(out, static_cast<std::uint32_t>(text.size()));
    Put32(out, 0x4E4F534A);  // JSON
    out.insert(out.end(), text.begin(), text.end());
    if (!bin.empty()) {
        Put32(out, static_cast<std::uint32_t>(bin.size()));
        Put32(out, 0x004E4942);  // BIN
        out.insert(out.end(), bin.begin(), bin.end());
    }
    return out;
}

void GlbWriter::Write(const std::string& path) const {
    auto bytes = Bytes();
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace testsupport
