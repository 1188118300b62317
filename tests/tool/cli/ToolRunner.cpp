// ToolRunner.cpp - subprocess runs of the tool for the end-to-end tests.
#include "ToolRunner.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// Runs the tool under test through the shell and brings back what it did. runTool changes into a
// scratch folder, sends both output streams to files there, then reads them into a ToolRun
// together with the decoded exit status. Every path it puts in the command goes through
// shellQuote. A second run in the same folder overwrites the first run's files, but an earlier
// ToolRun keeps its own copy of the text.
std::vector<std::string> ToolRun::errLines() const
{
    std::vector<std::string> lines;
    std::istringstream in(err);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

ScratchDir::ScratchDir()
{
    char pattern[] = "/tmp/karvo2-tool-test-XXXXXX";
    const char* made = mkdtemp(pattern);
    m_path = made ? made : "/tmp";
}

ScratchDir::~ScratchDir()
{
    // When mkdtemp failed, the path is the shared /tmp itself, which must not be removed.
    if (m_path != "/tmp")
        std::system(("rm -rf " + shellQuote(m_path)).c_str());
}

std::string shellQuote(const std::string& s)
{
    std::string q = "'";
    // Nothing can be escaped inside single quotes, so a quote closes the string, adds an escaped
    // quote and opens it again: it's becomes 'it'\''s'.
    for (char c : s)
        q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

std::string readText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void writeText(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

bool fileExists(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

ToolRun runTool(const ScratchDir& dir, const std::string& args, const std::string& stdinFile,
                const std::string& wrapper)
{
    const std::string out = dir.file("stdout.txt"), err = dir.file("stderr.txt");
    const std::string command =
        "cd " + shellQuote(dir.path()) + " && env -u SCRILO_STANDIN_STDERR " + wrapper + " " +
        shellQuote(KARVO2_TOOL) + " " + args + " >" + shellQuote(out) + " 2>" + shellQuote(err) +
        " <" + shellQuote(stdinFile.empty() ? "/dev/null" : stdinFile);
    const int raw = std::system(command.c_str());
    ToolRun run;
    // system() returns a wait status, or -1 on failure, so the exit code has to be unpacked first.
    run.status = raw != -1 && WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    run.out = readText(out);
    run.err = readText(err);
    return run;
}

void expectOneToolError(const ToolRun& run, const std::string& words)
{
    EXPECT_EQ(run.status, 2) << run.err;
    const std::vector<std::string> lines = run.errLines();
    ASSERT_EQ(lines.size(), 1u) << run.err;
    EXPECT_EQ(lines[0].rfind("karvo2: ", 0), 0u) << lines[0];
    EXPECT_NE(lines[0].find(words), std::string::npos) << lines[0];
    EXPECT_TRUE(run.out.empty()) << run.out;
}
