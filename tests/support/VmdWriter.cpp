/*
 * Serialises motion keys into the VMD layout: header, model name, then counted lists of bone,
 * morph, camera, light, self-shadow and IK keys. Bytes assembles the string through the small Put
 * helpers, which fix byte order and field widths, and Save writes that string to a file. Keys keep
 * the order of their lists; nothing is sorted by frame.
 */
#include "VmdWriter.h"

#include <iconv.h>

#include <cstring>
#include <fstream>
#include <stdexcept>

namespace {

void Put(std::string& out, const void* data, size_t size) { out.append(static_cast<const char*>(data), size); }
// Lowest byte first on any host: 258 becomes 02 01 00 00. The unsigned cast keeps the shifts free
// of sign extension.
void PutI32(std::string& out, int32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((static_cast<uint32_t>(v) >> (8 * i)) & 0xFF));
}
void PutU32(std::string& out, uint32_t v) { PutI32(out, static_cast<int32_t>(v)); }
// Copies the bit pattern rather than converting the value: 1.0f is 0x3F800000 and is written as 00
// 00 80 3F.
void PutF32(std::string& out, float v) {
    uint32_t bits;
    std::memcpy(&bits, &v, 4);
    PutU32(out, bits);
}
void PutByte(std::string& out, uint8_t v) { out.push_back(static_cast<char>(v)); }
// Cuts by bytes, so a long name may end in half of a two-byte character; a short one is filled up
// with NULs.
void PutField(std::string& out, const std::string& bytes, size_t width) {
    std::string field = bytes.substr(0, width);
    field.resize(width, '\0');
    out += field;
}
// A raw name skips the encoder, even when set but empty, yet PutField still cuts or pads it.
std::string NameBytes(const std::string& name, const std::optional<std::string>& raw) {
    return raw ? *raw : VmdWriter::Sjis(name);
}

}  // namespace

std::string VmdWriter::Sjis(const std::string& utf8) {
    iconv_t cd = iconv_open("CP932", "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error("no CP932 encoder");
    // A character takes at most two bytes in CP932, so twice the input length is enough.
    std::string out(utf8.size() * 2 + 4, '\0');
    char* in = const_cast<char*>(utf8.data());
    size_t inLeft = utf8.size();
    char* o = out.data();
    size_t oLeft = out.size();
    size_t r = iconv(cd, &in, &inLeft, &o, &oLeft);
    // Closed before the result is tested, so the throwing path releases the converter too.
    iconv_close(cd);
    if (r == static_cast<size_t>(-1)) throw std::runtime_error("not encodable as CP932: " + utf8);
    // Drops the unused tail: "abc" gets a 10-byte buffer, 7 remain, and 3 are kept.
    out.resize(out.size() - oLeft);
    return out;
}

std::string VmdWriter::Bytes() const {
    std::string out;
    PutField(out, header, 30);
    PutField(out, Sjis(modelName), 20);

    // An override changes only the stated count; the listed keys are all still written.
    PutI32(out, boneCount.value_or(static_cast<int32_t>(bones.size())));
    for (const Bone& b : bones) {
        PutField(out, NameBytes(b.name, b.rawName), 15);
        PutI32(out, b.frame);
        for (float v : b.position) PutF32(out, v);
        for (float v : b.rotation) PutF32(out, v);
        // Four rows of 16 bytes bring a bone key to 111 bytes.
        for (const Curve& c : b.curves) {
            // Row layout: x1 at 0, y1 at 4, x2 at 8, y2 at 12; fill the unused bytes with a pattern.
            uint8_t row[16];
            // A reader that takes the wrong offset meets a telltale value, such as 0x56 at byte 1,
            // instead of a harmless zero.
            for (int i = 0; i < 16; ++i) row[i] = static_cast<uint8_t>(0x55 + i);
            row[0] = c[0];
            row[4] = c[1];
            row[8] = c[2];
            row[12] = c[3];
            Put(out, row, 16);
        }
    }

    PutI32(out, morphCount.value_or(static_cast<int32_t>(morphs.size())));
    for (const Morph& m : morphs) {
        PutField(out, NameBytes(m.name, m.rawName), 15);
        PutU32(out, m.frame);
        PutF32(out, m.weight);
    }

    PutI32(out, static_cast<int32_t>(cameras.size()));
    for (const Camera& c : cameras) {
        PutI32(out, c.frame);
        PutF32(out, c.distance);
        for (float v : c.position) PutF32(out, v);
        for (float v : c.rotation) PutF32(out, v);
        // Cameras group both x values before the y values, unlike Curve itself, so Linear comes
        // out as 20, 107, 20, 107.
        for (const Curve& k : c.curves) {
            PutByte(out, k[0]);  // x1
            PutByte(out, k[2]);  // x2
            PutByte(out, k[1]);  // y1
            PutByte(out, k[3]);  // y2
        }
        PutI32(out, c.viewAngle);
        PutByte(out, c.perspective);
    }

    PutI32(out, static_cast<int32_t>(lights.size()));
    for (const Light& l : lights) {
        PutI32(out, l.frame);
        for (float v : l.color) PutF32(out, v);
        for (float v : l.position) PutF32(out, v);
    }

    // The IK section is reached only past this one, so with writeSelfShadow off, writeIK has no
    // effect.
    if (writeSelfShadow) {
        PutI32(out, static_cast<int32_t>(shadows.size()));
        for (const SelfShadow& s : shadows) {
            PutI32(out, s.frame);
            PutByte(out, s.type);
            PutF32(out, s.distance);
        }
        if (writeIK) {
            PutI32(out, ikCount.value_or(static_cast<int32_t>(iks.size())));
            for (const IK& k : iks) {
                PutI32(out, k.frame);
                PutByte(out, k.display);
                PutI32(out, static_cast<int32_t>(k.entries.size()));
                for (const auto& [name, enable] : k.entries) {
                    PutField(out, Sjis(name), 20);
                    PutByte(out, enable ? 1 : 0);
                }
            }
        }
    }
    out += trailing;
    return out;
}

std::string VmdWriter::Save(const std::string& path) const {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    std::string bytes = Bytes();
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!file) throw std::runtime_error("cannot write " + path);
    return path;
}
