// Writes the find-in-files benchmark corpus: FILES text files spread over nested folders,
// about TOTAL_MB megabytes in all, with a few occurrences of "search_target" (in mixed case,
// at most one per line) in most files, near-miss words everywhere, some long lines and a tenth
// of the files with CR LF line ends. The output is the same for the same arguments.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

namespace fs = std::filesystem;

int main(int argc, char **argv)
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s FOLDER FILES TOTAL_MB\n", argv[0]);
        return 2;
    }
    const fs::path root = argv[1];
    const long files = std::atol(argv[2]);
    const long long total = std::atoll(argv[3]) * 1024LL * 1024LL;
    const long long perFile = total / files;
    static const char *const words[] = {
        "my", "sub", "return", "print", "search", "target", "searching", "targets", "search_tar",
        "_target", "foreach", "value", "$self", "->{", "}", "if", "else", "while", "the", "and",
        "array", "hash", "scalar", "local", "our", "use", "strict;", "warnings;", "package",
        "SEARCH", "Target", "s_t", "research_", "query", "string", "index", "substr", "join",
        "split", "push", "shift", "= 1;", "# comment", "<div>", "</div>", "echo", "$row",
    };
    const int nWords = int(sizeof words / sizeof words[0]);
    static const char *const marks[] = {"search_target", "SEARCH_TARGET", "Search_Target", "sEARCH_tARGET"};
    static const char *const exts[] = {".pl", ".php", ".txt", ".html", ".cgi", ".pm"};
    std::mt19937_64 rng(12345);
    long long matches = 0;
    std::string text, line;
    for (long f = 0; f < files; ++f) {
        const fs::path dir = root / ("d" + std::to_string(f % 20)) / ("s" + std::to_string((f / 20) % 10));
        fs::create_directories(dir);
        const fs::path file = dir / ("f" + std::to_string(f) + exts[f % 6]);
        const bool crlf = f % 10 == 7;
        // File sizes vary between a quarter and 1.75 times the average.
        const long long size = perFile / 4 + static_cast<long long>(rng() % uint64_t(perFile * 3 / 2 + 1));
        const int wanted = int(rng() % 6); // occurrences in this file
        text.clear();
        int placed = 0;
        while (static_cast<long long>(text.size()) < size) {
            line.clear();
            // Every 400th line is long (2,000 to 20,000 characters).
            size_t length = rng() % 400 == 0 ? 2000 + rng() % 18000 : 10 + rng() % 110;
            length = std::min<size_t>(length, std::max<size_t>(10, size_t(size) - text.size()));
            const bool withMark = placed < wanted && rng() % 60 == 0;
            const size_t markAt = withMark ? rng() % length : size_t(-1);
            while (line.size() < length) {
                if (line.size() >= markAt) {
                    line += marks[rng() % 4];
                    line += ' ';
                    ++placed;
                    ++matches;
                    break;
                }
                line += words[rng() % uint64_t(nWords)];
                line += ' ';
            }
            text += line;
            text += crlf ? "\r\n" : "\n";
        }
        FILE *out = std::fopen(file.c_str(), "wb");
        if (!out || std::fwrite(text.data(), 1, text.size(), out) != text.size() || std::fclose(out) != 0) {
            std::perror(file.c_str());
            return 1;
        }
    }
    std::printf("%lld\n", matches);
    return 0;
}
