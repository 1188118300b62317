// The system_profiler readers rule by rule: each language's labels, each
// wrapper people paste around the output, each form of an empty port, lines
// joined into one, JSON and XML cut at every line, redactions, grep's group
// separators in ioreg excerpts, and machines without displays.
#include <macsim/dumps.h>

#include <gtest/gtest.h>

#include "ProfilerFixtures.h"

#include <string>
#include <vector>

namespace {

using macsim::ProfiledDisplay;
using macsim::ProfilerReading;

// Puts `before` and `after` around each line of `text`, blank lines included, and ends each with a
// line feed: "a\nb" with "> " gives "> a\n> b\n". A last line without a line end gains one, and
// empty text stays empty. With "\r" as `after` the result has CRLF line ends.
std::string eachLine(const std::string& text, const std::string& before,
                     const std::string& after = "")
{
    std::string out;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        out += before + text.substr(start, end - start) + after + "\n";
        // Steps over the line feed. When the text ends in one, start reaches text.size() and the
        // loop stops, so no extra empty line is added.
        start = end + 1;
    }
    return out;
}

// The checks shared by the tests that wrap or join kProfilerText: however the text was changed,
// the reader must give the same two displays. An ASSERT that fails here leaves only this helper,
// and the calling test goes on with its next step.
void expectTheFixture(const ProfilerReading& r, const std::string& how)
{
    SCOPED_TRACE(how);
    ASSERT_EQ(r.displays.size(), 2u);
    EXPECT_EQ(r.displays[0].name, "Color LCD");
    EXPECT_EQ(r.displays[1].name, "DELL P2421DC");
    // value_or(false) makes a field the reader never set fail in the same way as one it set to
    // false.
    EXPECT_TRUE(r.displays[0].main.value_or(false));
    EXPECT_TRUE(r.displays[0].builtin.value_or(false));
    EXPECT_EQ(r.displays[0].pixelWidth, 2560u);
    EXPECT_EQ(r.displays[1].pointHeight, 1440u);
    EXPECT_EQ(r.displays[1].serialText, "4S0QR63");
    // The last display is the one a leftover wrapper line could make look unfinished, so its own
    // mark is checked as well as the reading's cut text.
    EXPECT_FALSE(r.displays[1].cut);
    EXPECT_TRUE(r.cut.empty()) << r.cut;
}

TEST(ProfilerTextGrammar, EachLanguagesLabels)
{
    // The labels as the real German and Chinese pastes show them.
    const struct {
        const char* language;
        std::string text;
    } cases[] = {
        {"English", ka_fixtures::kProfilerText},
        {"German", "Intel HD Graphics 4600:\n\n  Chipsatz-Modell:\tIntel HD Graphics 4600\n"
                   "  Displays:\n  Color LCD:\n    Aufl\xC3\xB6sung:\t2560 x 1600 Retina\n"
                   "    Hauptdisplay:\tJa\n    Synchronisierung:\tAus\n    Eingeschaltet:\tJa\n"
                   "    Verbindungstyp:\tInternal\n  DELL P2421DC:\n"
                   "    Aufl\xC3\xB6sung:\t2560 x 1440 (QHD/WQHD - Wide Quad High Definition)\n"
                   "    UI sieht aus wie:\t2560 x 1440 @ 60.00Hz\n"
                   "    Display-Seriennummer:\t4S0QR63    \n    Synchronisierung:\tAus\n"},
        {"Chinese",
         "Intel HD Graphics 620\xEF\xBC\x9A\n\n"
         "  \xE8\x8A\xAF\xE7\x89\x87\xE7\xBB\x84\xE5\x9E\x8B\xE5\x8F\xB7\xEF\xBC\x9A\tIntel HD\n"
         "  \xE6\x98\xBE\xE7\xA4\xBA\xE5\x99\xA8\xEF\xBC\x9A"
         "Color LCD\xEF\xBC\x9A\n"
         "  \xE5\x88\x86\xE8\xBE\xA8\xE7\x8E\x87\xEF\xBC\x9A\t2560 x 1600 Retina\n"
         "  \xE4\xB8\xBB\xE6\x98\xBE\xE7\xA4\xBA\xE5\x99\xA8\xEF\xBC\x9A\t\xE6\x98\xAF\n"
         "  \xE9\x95\x9C\xE5\x83\x8F\xEF\xBC\x9A\t\xE5\x85\xB3\n"
         "  \xE8\xBF\x9E\xE6\x8E\xA5\xE7\xB1\xBB\xE5\x9E\x8B\xEF\xBC\x9A\tInternal\n"
         "  DELL P2421DC\xEF\xBC\x9A\n"
         "  \xE5\x88\x86\xE8\xBE\xA8\xE7\x8E\x87\xEF\xBC\x9A\t2560 x "
         "1440\xEF\xBC\x88QHD\xEF\xBC\x89\n"
         "  UI\xE7\x9C\x8B\xE8\xB5\xB7\xE6\x9D\xA5\xE7\xB1\xBB\xE4\xBC\xBC\xEF\xBC\x9A\t"
         "2560 x 1440 @ 60 Hz\n"
         "  \xE9\x95\x9C\xE5\x83\x8F\xEF\xBC\x9A\t\xE5\x85\xB3\n"},
    };
    for (const auto& c : cases) {
        ProfilerReading r;
        std::string error;
        // A case that can't be read ends the whole test, as the checks below would have no
        // displays to look at; the later languages are then not tried.
        ASSERT_TRUE(macsim::readSystemProfilerText(c.text, &r, &error)) << c.language << error;
        SCOPED_TRACE(c.language);
        ASSERT_EQ(r.displays.size(), 2u);
        EXPECT_EQ(r.displays[0].name, "Color LCD");
        EXPECT_EQ(r.displays[1].name, "DELL P2421DC");
        EXPECT_TRUE(r.displays[0].main.value_or(false));
        // The default is the opposite of the expected value, so a Mirror label that was not
        // recognised counts as true and fails. With value_or(false) a missing field would pass
        // unnoticed.
        EXPECT_FALSE(r.displays[0].mirror.value_or(true));
        EXPECT_TRUE(r.displays[0].builtin.value_or(false));
        EXPECT_TRUE(r.displays[0].retina);
        EXPECT_EQ(r.displays[0].pixelWidth, 2560u);
        // Pixel and point sizes come from different lines: the 1440 here from the resolution line,
        // the 2560 points and the rate below from the line on what the UI looks like. The rate is
        // written "60.00Hz" in the German text and "60 Hz" in the Chinese one, and both must give
        // 60.0.
        EXPECT_EQ(r.displays[1].pixelHeight, 1440u);
        EXPECT_EQ(r.displays[1].pointWidth, 2560u);
        EXPECT_DOUBLE_EQ(r.displays[1].refreshRate, 60.0);
        EXPECT_TRUE(r.cut.empty()) << r.cut;
        // Recognising the text is a separate call from reading it, so a language must be known to
        // both; a label known only to the reader would fail here.
        EXPECT_EQ(macsim::detectDumpKind(c.text), macsim::DumpKind::ProfilerText);
    }
    // Read after the loop, when each case's reading has already gone out of scope, so this one
    // figure covers the whole table.
    EXPECT_EQ(macsim::totalLive(), 0);
}

TEST(ProfilerTextGrammar, EachWrapperIsTakenOff)
{
    // A std::string and not the bare constant, so that the table below can join it to literals on
    // either side with +.
    const std::string t = ka_fixtures::kProfilerText;
    const struct {
        const char* wrapper;
        std::string text;
    } cases[] = {
        {"fence", "```\n" + t + "```\n"},
        {"fence with a language and a command",
         "```bash\n$ system_profiler SPDisplaysDataType\n" + t + "```"},
        {"indented fences",
         " ```bash\n system_profiler SPDisplaysDataType\n ```\n Output\n ```\n" + t + " ```"},
        {"tilde fence", "~~~\n" + t + "~~~\n"},
        {"zsh prompt", "user@MacBook-Pro ~ % system_profiler SPDisplaysDataType\n" + t},
        {"root prompt", "# /usr/sbin/system_profiler SPDisplaysDataType\n" + t},
        {"arrow prompt", "\xE2\x9D\xAF sudo system_profiler SPDisplaysDataType\n" + t},
        {"quote", eachLine(t, "> ")},
        {"nested quote", eachLine(t, "> > ")},
        {"bullets", eachLine(t, "* ")},
        {"dash bullets", eachLine(t, "  - ")},
        {"slash comments", eachLine(t, "//\t")},
        {"hash comments", eachLine(t, "# ")},
        {"bold names", "Graphics/Displays:\n\n    **Apple M1**:\n      Chipset Model: Apple M1\n"
                       "      Displays:\n        **Color LCD**:\n"
                       "          Display Type: Built-In Retina LCD\n"
                       "          Resolution: 2560 x 1600 Retina\n          Main Display: Yes\n"
                       "          Mirror: Off\n          Connection Type: Internal\n"
                       "        DELL **P2421DC**:\n          Resolution: 2560 x 1440\n"
                       "          UI Looks like: 2560 x 1440 @ 60.00Hz\n"
                       "          Display Serial Number: 4S0QR63\n          Mirror: Off\n"},
        {"BBCode", "[code]" + t + "[/code]\n"},
        {"BBCode quote", "[QUOTE=poster]\n" + t + "[/quote]"},
        {"output glued before", "1920x1080 @ FHDHz, " + t},
        {"other output after",
         t + "$ ioreg -l | grep IODisplayEDID\n    \"IODisplayEDID\" = <00ffffffffffff00>\n"},
        {"prose around", "Here is what my Mac says:\n\n" + t + "\nThanks for any help!\n"},
        {"CRLF", eachLine(t, "", "\r")},
    };
    for (const auto& c : cases) {
        ProfilerReading r;
        std::string error;
        ASSERT_TRUE(macsim::readSystemProfilerText(c.text, &r, &error)) << c.wrapper << error;
        // The comparison goes through std::string because == on two char pointers would compare
        // addresses. This case has its own text and not a wrapped t, so it gets its own checks.
        // The markers surround the whole name in "**Color LCD**" but only a part of it in "DELL
        // **P2421DC**", and both names must come out plain.
        if (std::string(c.wrapper) == "bold names") {
            ASSERT_EQ(r.displays.size(), 2u);
            EXPECT_EQ(r.displays[0].name, "Color LCD");
            EXPECT_EQ(r.displays[1].name, "DELL P2421DC");
            EXPECT_EQ(r.displays[1].gpu, "Apple M1");
            continue;
        }
        expectTheFixture(r, c.wrapper);
        // The wrapper must not hide what the text is: the kind has to be found with the fence,
        // quote or prompt still in place.
        EXPECT_EQ(macsim::detectDumpKind(c.text), macsim::DumpKind::ProfilerText) << c.wrapper;
    }
    EXPECT_EQ(macsim::totalLive(), 0);
}

TEST(ProfilerTextGrammar, EmptyPortsAreSkippedWithANote)
{
    // One whole display, the iMac, with its Mirror line, after which most cases add an empty port.
    // The last two cases have their own text, since one is copied without its indentation and the
    // other puts the port before the display.
    const std::string head = "Graphics/Displays:\n\n    ATI Radeon HD 4850:\n\n"
                             "      Chipset Model: ATI Radeon HD 4850\n      Displays:\n"
                             "        iMac:\n          Resolution: 2560 x 1440\n"
                             "          Mirror: Off\n";
    const struct {
        const char* form;
        std::string text;
    } cases[] = {
        {"status", head + "        Display Connector:\n          Status: No Display Connected\n"},
        {"status in lower case", head + "        Display Connector:\n"
                                        "          Status: No display connected\n"},
        {"no status, more output after",
         head + "        Display Connector:\n\nMemory:\n\n    Memory Slots:\n"},
        {"no status, at the end", head + "        Display Connector:\n"},
        {"another name, no status", head + "        Port 2:\n        Port 3:\n"
                                           "          Status: No Display Connected\n\n"
                                           "Memory:\n"},
        {"copied flat", "ATI Radeon HD 4850:\n\n  Chipset Model:\tATI Radeon HD 4850\n"
                        "  Displays:\niMac:\n  Resolution:\t2560 x 1440\n  Mirror:\tOff\n"
                        "Display Connector:\n  Status:\tNo Display Connected\n"},
        {"port before the display",
         "Graphics/Displays:\n\n    Radeon:\n      Chipset Model: Radeon\n      Displays:\n"
         "        Display Connector:\n        iMac:\n          Resolution: 2560 x 1440\n"
         "          Mirror: Off\n"},
    };
    for (const auto& c : cases) {
        ProfilerReading r;
        std::string error;
        ASSERT_TRUE(macsim::readSystemProfilerText(c.text, &r, &error)) << c.form << error;
        SCOPED_TRACE(c.form);
        // The port heading looks like a display's name, so a reader that took it for one would
        // give two displays here, or three in the case with Port 2 and Port 3.
        ASSERT_EQ(r.displays.size(), 1u);
        EXPECT_EQ(r.displays[0].name, "iMac");
        EXPECT_EQ(r.displays[0].pixelWidth, 2560u);
        // Stops the test before notes[0] is read from an empty list.
        ASSERT_FALSE(r.notes.empty());
        EXPECT_NE(r.notes[0].find("empty port"), std::string::npos) << r.notes[0];
        // In the case "no status, at the end" the text stops right after a heading with nothing
        // under it. That has to count as an empty port and not as a display whose lines were cut
        // off.
        EXPECT_TRUE(r.cut.empty()) << r.cut;
    }
    EXPECT_EQ(macsim::totalLive(), 0);
}

TEST(ProfilerTextGrammar, LinesJoinedIntoOne)
{
    std::string joined;
    // Each line feed becomes one space, so the indentation stays as runs of spaces but no line
    // starts are left; the reader has to find the labels within a single line. The temporary
    // string lives until the loop ends, as it is the range of the for statement.
    for (char c : std::string(ka_fixtures::kProfilerText))
        joined += c == '\n' ? ' ' : c;
    ProfilerReading r;
    std::string error;
    ASSERT_TRUE(macsim::readSystemProfilerText(joined, &r, &error)) << error;
    expectTheFixture(r, "joined");
    // The shared checks leave out the rate and the GPU. In a joined line both stand directly
    // before other labels, so they are checked here to see that each value ends where it should.
    EXPECT_DOUBLE_EQ(r.displays[1].refreshRate, 60.0);
    EXPECT_EQ(r.displays[1].gpu, "Apple M1");
    // The reading r is still in scope here, so holding one must not add to the count either.
    EXPECT_EQ(macsim::totalLive(), 0);
}

TEST(ProfilerTextGrammar, ResolutionsThatStartWithAWord)
{
    // In "Retina 5K (5120 x 2880)" the 5 of "5K" comes before the size and must not be taken as
    // the width. In the third value the digits after the size, "2160p/4K UHD 1", stand in
    // full-width brackets. Its literal is split after \x88 because a hex escape takes in all the
    // hex digits that follow, and "2160" would become part of it.
    const struct {
        const char* value;
        uint32_t w, h;
    } cases[] = {
        {"Retina 5K (5120 x 2880)", 5120, 2880},
        {"2560 x 1440 (QHD/WQHD - Wide Quad High Definition)", 2560, 1440},
        {"3840 x 2160\xEF\xBC\x88"
         "2160p/4K UHD 1\xEF\xBC\x89",
         3840, 2160},
        {"1920 x 1080 @ 60 Hz", 1920, 1080},
        {"3024x1964Retina", 3024, 1964},
    };
    for (const auto& c : cases) {
        // The Mirror line comes after the resolution so that the value is not the last thing in
        // the text; an unfinished last value is treated differently, as the test
        // ProfilerTextCutValue shows. The text has neither a report heading nor a card, only the
        // list and one entry.
        const std::string text =
            std::string("Displays:\niMac:\n  Resolution:\t") + c.value + "\n  Mirror:\tOff\n";
        ProfilerReading r;
        std::string error;
        ASSERT_TRUE(macsim::readSystemProfilerText(text, &r, &error)) << c.value << error;
        ASSERT_EQ(r.displays.size(), 1u) << c.value;
        EXPECT_EQ(r.displays[0].pixelWidth, c.w) << c.value;
        EXPECT_EQ(r.displays[0].pixelHeight, c.h) << c.value;
    }
    EXPECT_EQ(macsim::totalLive(), 0);
}

TEST(ProfilerTextGrammar, ACutLastEntryIsKeptAndMarked)
{
    const std::string t = ka_fixtures::kProfilerText;
    // Cut at the start of each line of the DELL's block.
    const size_t dell = t.find("        DELL P2421DC:");
    // The search starts at the DELL's heading, so it can't stop at a Mirror line of the display
    // before it.
    const size_t mirror = t.find("          Mirror: Off", dell);
    // The first cut falls right after the heading, which leaves the DELL with only its name. The
    // last falls at the start of the Mirror line, so that line is missing from every text tried.
    // Each step moves to the start of the next line.
    for (size_t at = t.find('\n', dell) + 1; at <= mirror; at = t.find('\n', at) + 1) {
        ProfilerReading r;
        std::string error;
        ASSERT_TRUE(macsim::readSystemProfilerText(t.substr(0, at), &r, &error)) << at << error;
        ASSERT_EQ(r.displays.size(), 2u) << at;
        EXPECT_FALSE(r.displays[0].cut);
        EXPECT_TRUE(r.displays[1].cut) << at;
        // The reading's message must name the display that was cut, so that a user knows which
        // entry to copy again.
        EXPECT_NE(r.cut.find("DELL P2421DC"), std::string::npos) << r.cut;
    }
    EXPECT_EQ(macsim::totalLive(), 0);
}

// Cuts `doc` after each of its lines: before the first display key the
// reader refuses it; after, it keeps the displays begun, the last one marked
// unless the cut falls after its end, and says the document was cut.
template <class Read>
void cutAtEveryLine(const std::string& doc, const std::vector<std::string>& firstKeys,
                    const std::vector<std::string>& ends, const Read& read)
{
    // The condition at + 1 < doc.size() leaves out a cut after the final line feed, which would be
    // the whole document and not a cut one.
    for (size_t at = doc.find('\n'); at != std::string::npos && at + 1 < doc.size();
         at = doc.find('\n', at + 1)) {
        const std::string part = doc.substr(0, at + 1);
        // begun and ended count how many displays have started and finished in this part, by
        // looking for one marker each. A marker counts once at most, so it must occur in no other
        // place, and both lists must follow the order of the displays.
        size_t begun = 0, ended = 0;
        for (const std::string& k : firstKeys)
            begun += part.find(k) != std::string::npos ? 1 : 0;
        for (const std::string& e : ends)
            ended += part.find(e) != std::string::npos ? 1 : 0;
        ProfilerReading r;
        std::string error;
        const bool ok = read(part, &r, &error);
        // Shows the last 60 characters before the cut when a check fails, which tells the failing
        // cut from the others; shorter parts are shown whole.
        SCOPED_TRACE(part.substr(part.size() > 60 ? part.size() - 60 : 0));
        if (begun == 0) {
            // Before the first marker the reader has to refuse the text with a message about the
            // cut, and not return an empty list that would pass for a Mac without displays.
            EXPECT_FALSE(ok);
            EXPECT_NE(error.find("cut off before its first display"), std::string::npos) << error;
            continue;
        }
        ASSERT_TRUE(ok) << error;
        ASSERT_EQ(r.displays.size(), begun);
        // Displays before index `ended` are whole and those from it on are cut. With begun 2 and
        // ended 1 the first must be unmarked and the second marked. Between two displays begun and
        // ended are both 1, so none is marked, yet the document still counts as cut.
        for (size_t i = 0; i < r.displays.size(); ++i)
            EXPECT_EQ(r.displays[i].cut, i >= ended) << i;
        EXPECT_FALSE(r.cut.empty());
    }
}

TEST(ProfilerTreeGrammar, CutJsonAtEveryEntryBoundary)
{
    const std::string json = ka_fixtures::kProfilerJson;
    // The end markers span a line end: the last value and then the closing brace on the next line.
    // A cut between those two lines leaves the display begun but not ended, so it must still be
    // marked.
    cutAtEveryLine(json,
                   {"\"_spdisplays_displayID\" : \"1\"", "\"_spdisplays_display-product-id\""},
                   {"spdisplays_2560x1600Retina\"\n        }", "spdisplays_supported\"\n        }"},
                   macsim::readSystemProfilerJson);
    // A display cut inside its keys keeps those before the cut.
    const std::string part = json.substr(0, json.find("\"_spdisplays_display-vendor-id\""));
    ProfilerReading r;
    std::string error;
    ASSERT_TRUE(macsim::readSystemProfilerJson(part, &r, &error)) << error;
    ASSERT_EQ(r.displays.size(), 2u);
    // The serial was read before the cut: 825642060 is the hex text 31364c4c as a number. The two
    // fields below must have no value at all, since false or 0 would claim something the text
    // never said.
    EXPECT_EQ(r.displays[1].serialNumber.value_or(0), 825642060u);
    EXPECT_FALSE(r.displays[1].vendorId.has_value());
    EXPECT_FALSE(r.displays[1].online.has_value());
    // The whole document is not cut.
    ASSERT_TRUE(macsim::readSystemProfilerJson(json, &r, &error)) << error;
    // r still held the cut reading from above, so this also shows that a new read clears the old
    // cut message.
    EXPECT_TRUE(r.cut.empty());
    EXPECT_EQ(macsim::totalLive(), 0);
}

// Two displays with different keys, so that each has text found nowhere else to serve as a marker.
// The tabs matter, as the end markers in the test below repeat the line breaks and indentation
// exactly.
const char* const kProfilerXml = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<array>
	<dict>
		<key>_dataType</key>
		<string>SPDisplaysDataType</string>
		<key>_items</key>
		<array>
			<dict>
				<key>_name</key>
				<string>Apple M1</string>
				<key>spdisplays_ndrvs</key>
				<array>
					<dict>
						<key>_name</key>
						<string>Color LCD</string>
						<key>_spdisplays_pixels</key>
						<string>2560 x 1600</string>
						<key>spdisplays_main</key>
						<string>spdisplays_yes</string>
					</dict>
					<dict>
						<key>_name</key>
						<string>DELL P2421DC</string>
						<key>_spdisplays_display-serial-number</key>
						<string>31364c4c</string>
						<key>_spdisplays_display-vendor-id</key>
						<string>10ac</string>
						<key>spdisplays_online</key>
						<string>spdisplays_yes</string>
					</dict>
				</array>
				<key>sppci_model</key>
				<string>Apple M1</string>
			</dict>
		</array>
	</dict>
</array>
</plist>
)";

// The first-key markers are the values after _name, so a display of which only the name was read
// must not be counted yet: cut after "Color LCD" the text is refused, and cut after "DELL P2421DC"
// it gives one display. A bare "</dict>" occurs several times, so each end marker also takes in
// the last key and value of its display.
TEST(ProfilerTreeGrammar, CutXmlAtEveryEntryBoundary)
{
    const std::string xml = kProfilerXml;
    const size_t dell = xml.find("DELL P2421DC");
    const size_t firstEnd = xml.find("</dict>");
    const size_t secondEnd = xml.find("</dict>", dell);
    ASSERT_NE(secondEnd, std::string::npos);
    // Markers unique to each display's first key and to the lines after their ends.
    (void)firstEnd;
    // Up to the end of the outer array: a missing "</plist>" loses nothing.
    cutAtEveryLine(
        xml.substr(0, xml.rfind("</array>")),
        {"<string>2560 x 1600</string>", "<string>31364c4c</string>"},
        {"spdisplays_main</key>\n\t\t\t\t\t\t<string>spdisplays_yes</string>\n\t\t\t\t\t</dict>",
         "spdisplays_online</key>\n\t\t\t\t\t\t<string>spdisplays_yes</string>\n\t\t\t\t\t</dict>"},
        macsim::readSystemProfilerXml);
    EXPECT_EQ(macsim::totalLive(), 0);
}

TEST(ProfilerTreeGrammar, FragmentsAndRedactions)
{
    // A paste that starts inside a display's dictionary and ends inside a value.
    const std::string fragment = "\t\t<key>_spdisplays_display-vendor-id</key>\n"
                                 "\t\t<string>610</string>\n"
                                 "\t\t<key>_spdisplays_display-week</key>\n"
                                 "\t\t<string>48</string>\n"
                                 "\t\t<key>spdisplays_spread</key>\n\t\t<string>&lt;= 0.5%";
    ProfilerReading r;
    std::string error;
    // The fragment has no XML header, plist or dict tag, so it has to be recognised by its keys
    // alone.
    EXPECT_EQ(macsim::detectDumpKind(fragment), macsim::DumpKind::ProfilerXml);
    ASSERT_TRUE(macsim::readSystemProfilerXml(fragment, &r, &error)) << error;
    ASSERT_EQ(r.displays.size(), 1u);
    // The vendor is read as hex and the week as decimal: "610" gives 0x610, which is 1552, while
    // "48" gives 48.
    EXPECT_EQ(r.displays[0].vendorId.value_or(0), 0x610u);
    EXPECT_EQ(r.displays[0].week.value_or(0), 48u);
    EXPECT_TRUE(r.displays[0].cut);
    // A fragment that closes what it started inside is whole.
    ASSERT_TRUE(
        macsim::readSystemProfilerXml(fragment + "</string>\n</dict>\n</array>", &r, &error))
        << error;
    // The added text closes a dictionary and an array that the fragment never opened, and the
    // reader must accept both. r is used again, so the cut state of the first read has to be gone
    // too.
    EXPECT_TRUE(r.cut.empty()) << r.cut;
    EXPECT_FALSE(r.displays[0].cut);

    // Posters' redactions are unknown values, not data.
    for (const char* hidden : {"...", "<REDACTED>", "XXXXXXXX", "[redacted]"}) {
        // A fresh copy for each redaction; in a text already changed, the search for the serial
        // would find nothing.
        std::string json = ka_fixtures::kProfilerJson;
        // The quotes are part of the search so that the whole value is replaced, and the
        // replacement brings its own, which keeps the JSON valid.
        const std::string serial = "\"31364c4c\"";
        json.replace(
            json.find(serial), serial.size(),
            "\"" + std::string(hidden == std::string("<REDACTED>") ? "<REDACTED>" : hidden) + "\"");
        ASSERT_TRUE(macsim::readSystemProfilerJson(json, &r, &error)) << hidden << error;
        ASSERT_EQ(r.displays.size(), 2u);
        // A redacted serial must stay without a value, as 0 could be mistaken for a number the
        // display really reported.
        EXPECT_FALSE(r.displays[1].serialNumber.has_value()) << hidden;
        ASSERT_FALSE(r.notes.empty()) << hidden;
        EXPECT_NE(r.notes[0].find("redacted"), std::string::npos) << r.notes[0];
        std::string text = ka_fixtures::kProfilerText;
        // 7 is the length of "4S0QR63", so the hidden form takes its place exactly, whatever its
        // own length.
        text.replace(text.find("4S0QR63"), 7, hidden);
        ASSERT_TRUE(macsim::readSystemProfilerText(text, &r, &error)) << hidden << error;
        EXPECT_EQ(r.displays[1].serialText, "") << hidden;
    }
    // JSON inside comment lines, as in a source file.
    const std::string commented = eachLine(ka_fixtures::kProfilerJson, "//\t");
    // Here the comment signs stand before every line of the JSON, so both the detection and the
    // reader must look past them.
    EXPECT_EQ(macsim::detectDumpKind(commented), macsim::DumpKind::ProfilerJson);
    ASSERT_TRUE(macsim::readSystemProfilerJson(commented, &r, &error)) << error;
    EXPECT_EQ(r.displays.size(), 2u);
    EXPECT_EQ(macsim::totalLive(), 0);
}

TEST(HeadlessMacs, GraphicsWithoutDisplaysIsAMacWithNoScreens)
{
    // `loads` tells a Mac without screens from text that says nothing of graphics. A card or a
    // chipset line is enough to load, while prose and a memory report are refused.
    const struct {
        const char* what;
        std::string text;
        bool loads;
    } cases[] = {
        {"a card, no Displays list",
         "Graphics/Displays:\n\n    NVIDIA Chip Model:\n\n      Chipset Model: NVIDIA Chip Model\n"
         "      Type: GPU\n      VRAM (Dynamic, Max): 256 MB\n",
         true},
        {"a chipset line alone", "Chipset Model: ATY,RadeonX1300\nType: Display\n", true},
        {"an empty port only",
         "Graphics/Displays:\n\n    ATI Radeon X1300:\n      Chipset Model: ATY,RadeonX1300\n"
         "      Displays:\n        Display Connector:\n\nMemory:\n",
         true},
        {"JSON with a card and no ndrvs",
         "{\"SPDisplaysDataType\" : [ {\"_name\" : \"NVIDIA\", \"sppci_model\" : \"NVIDIA\"} ]}",
         true},
        {"prose", "my screen is black, please help\n", false},
        {"another report", "Memory:\n\n    Memory Slots:\n\n      ECC: Enabled\n", false},
    };
    for (const auto& c : cases) {
        macsim::ImportReport report;
        std::string error;
        const bool ok = macsim::worldFromDumps({{"dump", c.text}}, &report, &error);
        EXPECT_EQ(ok, c.loads) << c.what << ": " << error;
        // A refused text has no world to look at, so the checks on the report apply only to those
        // that load.
        if (!ok)
            continue;
        EXPECT_TRUE(report.world.displays.empty()) << c.what;
        EXPECT_TRUE(report.world.screens.empty()) << c.what;
        ASSERT_FALSE(report.notes.empty()) << c.what;
        // The last note is the one checked, so notes added before it make no difference.
        EXPECT_NE(report.notes.back().find("no screens"), std::string::npos) << report.notes.back();
    }
    EXPECT_EQ(macsim::totalLive(), 0);
}

TEST(IoregExcerpts, GrepSeparatorsAndBareEdidLines)
{
    std::string edid;
    // Writes each EDID byte as two hex digits, the high half first, in the form ioreg prints: 0xac
    // becomes "ac", and 0x05 keeps its leading zero as "05".
    for (uint8_t b : macsim::makeEdid("APP", 0xa02e, 0, "Color LCD")) {
        static const char digits[] = "0123456789abcdef";
        edid += digits[b >> 4];
        edid += digits[b & 15];
    }
    // `nodes` is the number of displays the excerpt must give. A "--" line starts a new one, so
    // the vendor and EDID lines between two separators belong together. A closing brace left at
    // the end must not add a third, and hex with no key name still makes one.
    const struct {
        const char* what;
        std::string text;
        size_t nodes;
    } cases[] = {
        {"grep groups",
         "    | |   \"IODisplayEDID\" = <" + edid + ">\n--\n    | |   \"IODisplayEDID\" = <" +
             edid + ">\n",
         2},
        {"context lines and the end of a block",
         "    | |   \"DisplayVendorID\" = 4268\n    | |   \"IODisplayEDID\" = <" + edid +
             ">\n--\n    | |   \"DisplayVendorID\" = 4268\n    | |   \"IODisplayEDID\" = <" + edid +
             ">\n    | |   }\n",
         2},
        {"bare hex after the command",
         "```$ ioreg -lw0 -r -c \"IODisplayConnect\" | grep "
         "IODisplayEDID\n" +
             edid + "\n```\n",
         1},
    };
    for (const auto& c : cases) {
        macsim::Value nodes;
        std::string error, warning;
        ASSERT_TRUE(macsim::readIoregText(c.text, &nodes, &error, &warning)) << c.what << error;
        EXPECT_EQ(nodes.items().size(), c.nodes) << c.what;
        EXPECT_EQ(macsim::detectDumpKind(c.text), macsim::DumpKind::IoregText) << c.what;
    }
    // A grep for the prefs key alone: its last name gives the vendor and product.
    macsim::ImportReport report;
    std::string error;
    ASSERT_TRUE(macsim::worldFromDumps(
        {{"grep", "    | |   \"IODisplayPrefsKey\" = \"IOService:/AppleACPIPlatformExpert/PCI0@0/"
                  "AppleACPIPCI/IGPU@2/AppleIntelFramebuffer@0/display0/"
                  "AppleBacklightDisplay-9e5-65d\"\n"}},
        &report, &error))
        << error;
    ASSERT_EQ(report.world.displays.size(), 1u);
    // Both numbers are hex, from the end of the path: "-9e5-65d" gives 0x9e5 and 0x65d. The one
    // line is the whole input, so that the display is built in has to come from it as well.
    EXPECT_EQ(report.world.displays[0].vendor, 0x9e5u);
    EXPECT_EQ(report.world.displays[0].model, 0x65du);
    EXPECT_TRUE(report.world.displays[0].isBuiltin);
    EXPECT_EQ(macsim::totalLive(), 0);
}

} // namespace

namespace {

// The text's last line, with no line end, after a display's Mirror line (so
// that the entry lacks no field macOS always prints): cut where its value may
// have gone on, whole where it ends in a word or a unit.
TEST(ProfilerTextCutValue, AnUnterminatedLastValueIsCutOnlyWhereItCouldGoOn)
{
    // One last line and what it must give. `cut` applies to the display and to the whole reading,
    // and a width or rate of 0 means that no such value was taken.
    struct Case {
        const char* last;
        bool cut;
        uint32_t width;
        double rate;
    };
    // "1920 x 108" could be the start of "1920 x 1080", so it is cut, while "60 Hz" and "Retina"
    // are complete words. "1920 x 1080" ends in a digit and counts as whole here because a line
    // feed follows it.
    const Case cases[] = {
        {"Resolution: 1920 x 108", true, 0, 0},
        {"Resolution: 1920 x", true, 0, 0},
        {"Resolution: 1920 x 1080 @ 6", true, 0, 0},
        {"Resolution: 1920 x 1080 @", true, 0, 0},
        {"Resolution: 1920 x 1080 @ 60 Hz", false, 1920, 60},
        {"Resolution: 1920 x 1080 @ 60 Hz\n", false, 1920, 60},
        {"Resolution: 2560 x 1440 Retina", false, 2560, 0},
        {"Resolution: 1920 x 1080\n", false, 1920, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.last);
        // The resolution is moved to the end, after Main Display, Mirror and Online, so the state
        // of c.last alone decides whether the entry is cut.
        const std::string text = std::string("Graphics/Displays:\n\n"
                                             "    Intel UHD Graphics 630:\n\n"
                                             "      Chipset Model: Intel UHD Graphics 630\n"
                                             "      Displays:\n"
                                             "        DELL P2421DC:\n"
                                             "          Main Display: Yes\n"
                                             "          Mirror: Off\n"
                                             "          Online: Yes\n"
                                             "          ") +
                                 c.last;
        ProfilerReading r;
        std::string error;
        ASSERT_TRUE(macsim::readSystemProfilerText(text, &r, &error)) << error;
        ASSERT_EQ(r.displays.size(), 1u);
        const ProfiledDisplay& d = r.displays[0];
        EXPECT_EQ(d.cut, c.cut);
        EXPECT_EQ(r.cut.empty(), !c.cut) << r.cut;
        // A cut value is not taken: 1920 x 108 is no resolution.
        EXPECT_EQ(d.pixelWidth, c.width);
        // The line is dropped as a whole: "1920 x 1080 @ 6" has a complete size, but neither the
        // width nor the rate is kept. Comparing doubles with EXPECT_EQ works here because 0 and 60
        // are exact.
        EXPECT_EQ(d.refreshRate, c.rate);
    }
}

} // namespace
