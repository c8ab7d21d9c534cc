#include <cstdio>

int main() {
    std::puts("parlora: no scene to show yet");
    return 0;
}
