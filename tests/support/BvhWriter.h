#pragma once
// Test-only BVH text: a joint tree with offsets and channels (the root with positions), then the
// frames, each joint's rotation given as Z, X, Y degrees in the file's right-handed space.
#include <array>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace testsupport {

struct BvhWriter {
    struct Joint {
        std::string name;
        int parent = -1;
        std::array<float, 3> offset{};
    };
    std::vector<Joint> joints;  // parents first
    // Per frame: joint name -> (z, x, y) degrees; joints not named stay at zero.
    std::vector<std::map<std::string, std::array<float, 3>>> frames;
    float frameTime = 1.0f / 30.0f;

    int Add(std::string name, int parent, std::array<float, 3> offset) {
        joints.push_back({std::move(name), parent, offset});
        return static_cast<int>(joints.size()) - 1;
    }

    std::string Text() const {
        std::ostringstream out;
        out << "HIERARCHY\n";
        WriteJoint(out, 0, 0);
        out << "MOTION\nFrames: " << frames.size() << "\nFrame Time: " << frameTime << "\n";
        for (const auto& frame : frames) {
            for (std::size_t j = 0; j < joints.size(); ++j) {
                if (j == 0) out << "0 0 0 ";
                auto it = frame.find(joints[j].name);
                const std::array<float, 3> r = it == frame.end() ? std::array<float, 3>{} : it->second;
                out << r[0] << " " << r[1] << " " << r[2] << " ";
            }
            out << "\n";
        }
        return out.str();
    }

private:
    void WriteJoint(std::ostringstream& out, int index, int depth) const {
        const std::string pad(static_cast<std::size_t>(depth) * 2, ' ');
        const Joint& j = joints[static_cast<std::size_t>(index)];
        out << pad << (index == 0 ? "ROOT " : "JOINT ") << j.name << "\n" << pad << "{\n";
        out << pad << "  OFFSET " << j.offset[0] << " " << j.offset[1] << " " << j.offset[2] << "\n";
        out << pad << "  CHANNELS " << (index == 0 ? "6 Xposition Yposition Zposition " : "3 ")
            << "Zrotation Xrotation Yrotation\n";
        bool child = false;
        for (std::size_t k = 0; k < joints.size(); ++k)
            if (joints[k].parent == index) {
                WriteJoint(out, static_cast<int>(k), depth + 1);
                child = true;
            }
        if (!child) out << pad << "  End Site\n" << pad << "  {\n" << pad << "    OFFSET 0 0.1 0\n" << pad << "  }\n";
        out << pad << "}\n";
    }
};

}  // namespace testsupport
