#pragma once
#include <string>

// A float in its shortest decimal text that reads back the same (37 → "37", 0.5 → "0.5").
std::string DefaultDecimalText(float value);
