// quorvane-cli as a user starts it. The plain forms of search and query, which a mail program or a script may
// run on every key, are answered here without loading Qt, which would take half of such a run; every
// other command, option or folder goes to the commands on Qt (cli/commandsmain.cpp), a program of
// its own in the library folder, started in this process's place with the same arguments. Handing
// over costs about 0.7 ms more than starting that program directly; loading the commands as a
// shared library instead saved at most a few tenths of that, and would put a second C++ library in
// this process and ldconfig calls in the package (bench/README.md).

#include <cerrno>
#include <climits>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

#include "search/quicksearch.h"

namespace {

// Exits with status when all of out was written; hands over when nothing was, so that the commands
// word the failure; a failure after a part went out is worded here as they word it.
void finish(const QuickAnswer &answer)
{
    std::size_t written = 0;
    while (written < answer.out.size()) {
        const ssize_t done = ::write(STDOUT_FILENO, answer.out.data() + written, answer.out.size() - written);
        if (done < 0 && errno == EINTR)
            continue;
        if (done <= 0) {
            if (written == 0)
                return;
            const std::string message =
                std::string("quorvane-cli: cannot write standard output: ") + std::strerror(errno) + "\n";
            [[maybe_unused]] const ssize_t said = ::write(STDERR_FILENO, message.data(), message.size());
            ::_exit(2);
        }
        written += std::size_t(done);
    }
    ::_exit(answer.status);
}

// The answer, when the command line is a plain search in a folder whose files are all whole.
std::optional<QuickAnswer> answerQuickly(int argc, char **argv)
{
    std::string dir = ".";
    int at = 1;
    for (; at < argc && argv[at][0] == '-'; ++at) {
        const std::string_view option = argv[at];
        if (option == "--dir" && at + 1 < argc)
            dir = argv[++at];
        else if (option.starts_with("--dir="))
            dir = option.substr(6);
        else
            return std::nullopt;
    }
    if (dir.empty() || at == argc)
        return std::nullopt;
    const std::string_view command = argv[at++];
    // An option, or anything that looks like one, is left to the commands; but for the one that
    // aerc's address lookup gives.
    bool firstLine = true;
    std::vector<const char *> texts;
    for (int i = at; i < argc; ++i) {
        if (command == "query" && std::string_view(argv[i]) == "--no-first-line" && firstLine)
            firstLine = false;
        else if (argv[i][0] == '-')
            return std::nullopt;
        else
            texts.push_back(argv[i]);
    }
    if (command == "query" && texts.size() == 1)
        return quickQuery(dir.c_str(), texts[0], firstLine);
    if (!firstLine)
        return std::nullopt;
    if (command == "search" && !texts.empty() && texts.size() <= 2) {
        const std::optional<std::string> name = soughtFromArgument(texts[0]);
        const std::optional<std::string> alias = soughtFromArgument(texts.size() == 2 ? texts[1] : "");
        if (!name || !alias)
            return std::nullopt;
        return quickSearch(dir.c_str(), *name, *alias);
    }
    return std::nullopt;
}

[[noreturn]] void handOver(char **argv)
{
    char self[PATH_MAX];
    const ssize_t length = ::readlink("/proc/self/exe", self, sizeof self - 1);
    std::string commands;
    if (length > 0) {
        const std::string_view path(self, std::size_t(length));
        commands = std::string(path.substr(0, path.rfind('/') + 1)) + QUORVANE_COMMANDS;
        argv[0] = commands.data();
        ::execv(commands.c_str(), argv);
    }
    const std::string message =
        "quorvane-cli: cannot start " + commands + ": " + std::strerror(errno) + " (is the program installed whole?)\n";
    [[maybe_unused]] const ssize_t said = ::write(STDERR_FILENO, message.data(), message.size());
    ::_exit(2);
}

} // namespace

int main(int argc, char *argv[])
{
    if (const std::optional<QuickAnswer> answer = answerQuickly(argc, argv))
        finish(*answer);
    handOver(argv);
}
