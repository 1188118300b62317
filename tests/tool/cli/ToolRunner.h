// ToolRunner.h - runs the karvo2 tool as a subprocess in a scratch folder.
#ifndef KA_TESTS_TOOLRUNNER_H
#define KA_TESTS_TOOLRUNNER_H

#include <string>
#include <vector>

struct ToolRun {
    int status = -1; // exit status, or -1 when the tool did not exit normally
    std::string out, err;
    std::vector<std::string> errLines() const;
};

class ScratchDir {
public:
    ScratchDir();
    ~ScratchDir();
    const std::string& path() const { return m_path; }
    std::string file(const std::string& name) const { return m_path + "/" + name; }

private:
    std::string m_path;
};

// Runs `karvo2 <args>` (args already shell-quoted where needed), with standard
// input from `stdinFile` (or /dev/null), optionally under `wrapper` (e.g. valgrind).
ToolRun runTool(const ScratchDir& dir, const std::string& args, const std::string& stdinFile = "",
                const std::string& wrapper = "");

std::string shellQuote(const std::string& s);
std::string readText(const std::string& path);
void writeText(const std::string& path, const std::string& text);
bool fileExists(const std::string& path);

// Expects a failed run: status 2 and exactly one "karvo2: ..." line on stderr
// that contains `words`, nothing on stdout.
void expectOneToolError(const ToolRun& run, const std::string& words);

#endif
