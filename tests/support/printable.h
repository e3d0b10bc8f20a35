#pragma once

#include <cstdio>
#include <string>

// Text for a test's name: printable ASCII as it is, every other byte as an
// escape (\t, \n, \v, \f, \r, or \xHH), so that the names in a test log stay
// plain text. The bytes themselves stay in the cases.
inline std::string printable(const std::string& text)
{
    std::string shown;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        switch (c) {
        case '\t': shown += "\\t"; break;
        case '\n': shown += "\\n"; break;
        case '\v': shown += "\\v"; break;
        case '\f': shown += "\\f"; break;
        case '\r': shown += "\\r"; break;
        case '\\': shown += "\\\\"; break;
        default:
            if (byte >= 0x20 && byte < 0x7F) {
                shown += c;
            } else {
                char escape[5];
                std::snprintf(escape, sizeof escape, "\\x%02X", byte);
                shown += escape;
            }
        }
    }
    return shown;
}
