#pragma once

// A choice as vres and the tools name it in their messages.

#include <string>
#include <vector>

// "a", "a or b", "a, b or c".
inline std::string either(const std::vector<std::string>& words)
{
    std::string text;
    for (std::size_t i = 0; i < words.size(); ++i) {
        if (i > 0) text += i + 1 == words.size() ? " or " : ", ";
        text += words[i];
    }
    return text;
}
