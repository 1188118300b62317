// Usage.cpp - naming the nearest command and the help a usage error points to.
#include "commands/Usage.h"

#include <algorithm>

namespace karvo2 {

std::string commandWord(const std::vector<std::string>& args,
                        const std::vector<std::string>& valueOptions)
{
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--")
            return i + 1 < args.size() ? args[i + 1] : std::string();
        if (!a.empty() && a[0] == '-') {
            // "--world FILE": the next word is the option's; "--world=FILE" holds it.
            if (std::find(valueOptions.begin(), valueOptions.end(), a) != valueOptions.end())
                ++i;
            continue;
        }
        return a;
    }
    return std::string();
}

bool needsEveryCommand(const std::vector<std::string>& args, const std::string& word,
                       const std::vector<std::string>& known)
{
    if (std::find(known.begin(), known.end(), word) == known.end())
        return true;
    size_t named = 0;
    for (const std::string& a : args) {
        // "-h" may come joined with other short flags ("-qh").
        const bool shortFlags = a.size() > 1 && a[0] == '-' && a[1] != '-';
        if (a == "--help" || (shortFlags && a.find('h') != std::string::npos))
            return true;
        if (std::find(known.begin(), known.end(), a) != known.end())
            ++named;
    }
    return named != 1;
}

size_t editDistance(const std::string& a, const std::string& b)
{
    // Optimal string alignment: Levenshtein plus the swap of two neighbours
    // ("sceerns"), the commonest slip at a keyboard.
    std::vector<std::vector<size_t>> d(a.size() + 1, std::vector<size_t>(b.size() + 1, 0));
    for (size_t i = 0; i <= a.size(); ++i)
        d[i][0] = i;
    for (size_t j = 0; j <= b.size(); ++j)
        d[0][j] = j;
    for (size_t i = 1; i <= a.size(); ++i)
        for (size_t j = 1; j <= b.size(); ++j) {
            const size_t cost = a[i - 1] == b[j - 1] ? 0 : 1;
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + cost});
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
        }
    return d[a.size()][b.size()];
}

std::string nearestCommand(const std::string& word, const std::vector<std::string>& known)
{
    std::string best;
    size_t bestDistance = SIZE_MAX;
    for (const std::string& name : known) {
        size_t distance = editDistance(word, name);
        // A command cut short ("scr") is nearer than its letter count says.
        if (!word.empty() && name.compare(0, word.size(), word) == 0)
            distance = std::min<size_t>(distance, 1);
        if (distance < bestDistance) {
            bestDistance = distance;
            best = name;
        }
    }
    const size_t allowed = std::max<size_t>(2, word.size() / 2);
    return bestDistance <= allowed ? best : std::string();
}

std::string unknownCommandMessage(const std::string& word, const std::vector<std::string>& known)
{
    const std::string nearest = nearestCommand(word, known);
    return "unknown command '" + word + "'" +
           (nearest.empty() ? helpPointer("") : " (did you mean '" + nearest + "'?)");
}

std::string helpPointer(const std::string& command)
{
    return command.empty() ? " (see karvo2 --help)" : " (see karvo2 " + command + " --help)";
}

} // namespace karvo2
