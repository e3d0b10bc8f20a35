#include "platform/dos/command_tail.h"

namespace {

bool is_separator(unsigned char c) { return c == ' ' || c == '\t'; }

}  // namespace

void split_command_tail(const unsigned char (&field)[command_tail_field_size],
                        const char* program_name, CommandLine& line)
{
    const unsigned char* tail = field + 1;
    std::size_t end = field[0] < command_tail_capacity ? field[0] : command_tail_capacity;
    for (std::size_t i = 0; i < end; ++i) {
        if (tail[i] == '\r') {
            end = i;
            break;
        }
    }

    line.argc = 0;
    line.argv[line.argc++] = program_name;

    std::size_t in = 0;
    std::size_t out = 0;
    for (;;) {
        while (in < end && is_separator(tail[in])) ++in;
        // Both limits hold by the counting above; they are checked all the same.
        if (in == end || static_cast<std::size_t>(line.argc) == max_arguments ||
            out == sizeof line.text) {
            break;
        }

        line.argv[line.argc++] = &line.text[out];
        bool quoted = false;
        while (in < end && out + 1 < sizeof line.text) {
            const unsigned char c = tail[in];
            if (c == '"') {
                quoted = !quoted;
            } else if (!quoted && is_separator(c)) {
                break;
            } else {
                line.text[out++] = static_cast<char>(c);
            }
            ++in;
        }
        line.text[out++] = '\0';
    }
    line.argv[line.argc] = nullptr;
}
