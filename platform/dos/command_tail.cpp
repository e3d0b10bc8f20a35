#include "platform/dos/command_tail.h"

namespace {

bool is_separator(unsigned char c) { return c == ' ' || c == '\t'; }

}  // namespace

void split_command_tail(const unsigned char (&field)[command_tail_field_size],
                        const char* program_name, CommandLine& line)
{
    // The text ends at the first carriage return, at the length that the
    // length byte gives, or at the end of the field, whichever comes first.
    const unsigned char* in = field + 1;
    const unsigned char* const end =
        in + (field[0] < command_tail_capacity ? field[0] : command_tail_capacity);
    char* out = line.text;
    const char** argument = line.argv;
    *argument++ = program_name;

    // Neither buffer needs a check of its own. Each argument takes at least
    // one byte of the tail and writes no more characters than it takes, plus
    // its NUL; each argument after the first follows a separator, which
    // writes nothing. So n arguments from at most 127 bytes write at most
    // 127 - (n - 1) + n = 128 bytes, the size of text, and n is at most 64.
    for (;;) {
        while (in != end && is_separator(*in)) ++in;
        if (in == end || *in == '\r') break;

        *argument++ = out;
        bool quoted = false;
        for (; in != end && *in != '\r'; ++in) {
            const unsigned char c = *in;
            if (c == '"') {
                quoted = !quoted;
            } else if (!quoted && is_separator(c)) {
                break;
            } else {
                *out++ = static_cast<char>(c);
            }
        }
        *out++ = '\0';
    }
    *argument = nullptr;
    line.argc = static_cast<int>(argument - line.argv);
}
