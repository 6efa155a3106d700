#include "common/BaseFile.h"

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <tinyxml.h>

#include "common/platform/thread.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;
using testing_support::TempDir;

namespace {

// A file class whose four core operations are scripted by the test.
class ProbeFile : public BaseFile {
public:
    // The scripted results, which decide what each override returns or produces.
    bool load_result = true;
    bool compile_result = true;
    bool decompile = true;
    std::string save_bytes = "SAVED";
    bool save_gives_null = false;

    // Records of the calls, which the tests read back after each wrapper call.
    int loads = 0, compiles = 0;
    bool compile_flag = false; // as the last Compile received it
    bool load_buffer_null = true;
    std::string loaded;
    std::string compiled_root;
    std::string compiled_value; // the root's attribute "v" and its text, "|" between

    bool Load(const uint8_t *buffer, size_t size) override
    {
        loads++;
        load_buffer_null = buffer == nullptr;
        // Assigns by pointer and size, so an embedded NUL is kept in loaded.
        loaded.assign(reinterpret_cast<const char *>(buffer), size);
        return load_result;
    }

    bool Compile(TiXmlDocument *document, bool flag) override
    {
        compiles++;
        compile_flag = flag;
        TiXmlElement *root = document->RootElement();
        // An empty compiled_root marks a document without a root element.
        compiled_root = root ? root->Value() : "";
        if (root) {
            const char *value = root->Attribute("v");
            const char *text = root->GetText();
            // The attribute and the text are joined with "|" so one comparison checks both; a
            // missing one shows as empty.
            compiled_value = std::string(value ? value : "") + "|" + (text ? text : "");
        }
        return compile_result;
    }

    TiXmlDocument *Decompile() const override
    {
        if (!decompile)
            return nullptr;
        TiXmlDocument *document = new TiXmlDocument();
        document->LinkEndChild(new TiXmlDeclaration("1.0", "utf-8", ""));
        TiXmlElement *root = new TiXmlElement("root");
        // The '&' and the newline in the text come out as &amp; and &#x0A; in kPrinted, which
        // checks TinyXML's escaping.
        root->SetAttribute("name", "a&b");
        document->LinkEndChild(root);
        TiXmlElement *child = new TiXmlElement("child");
        child->SetAttribute("v", 5);
        root->LinkEndChild(child);
        TiXmlElement *text = new TiXmlElement("text");
        text->LinkEndChild(new TiXmlText("line1\nline2"));
        root->LinkEndChild(text);
        return document;
    }

    uint8_t *Save(size_t *size) override
    {
        // With save_gives_null set, the save fails and leaves any earlier output file as it was.
        if (save_gives_null)
            return nullptr;
        uint8_t *buffer = new uint8_t[save_bytes.size()];
        std::memcpy(buffer, save_bytes.data(), save_bytes.size());
        *size = save_bytes.size();
        return buffer;
    }
};

const char kPrinted[] = "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\r\n"
                        "<root name=\"a&amp;b\">\r\n"
                        "    <child v=\"5\" />\r\n"
                        "    <text>line1&#x0A;line2</text>\r\n"
                        "</root>\r\n";

TEST(BaseFileLoad, HandsWholeFileToLoad)
{
    TempDir dir;
    dir.write("in.bin", std::string("a\0b", 3));
    dir.write("empty.bin", "");
    ProbeFile probe;
    EXPECT_TRUE(probe.LoadFromFile(dir.file("in.bin")));
    EXPECT_EQ(probe.loaded, std::string("a\0b", 3));

    // An empty file still gives Load a valid buffer; its verdict decides.
    probe.load_result = false;
    EXPECT_FALSE(probe.LoadFromFile(dir.file("empty.bin")));
    EXPECT_FALSE(probe.load_buffer_null);
    EXPECT_EQ(probe.loaded, "");
    EXPECT_EQ(probe.loads, 2);

    testing::internal::CaptureStderr();
    // A missing file fails before Load, so loads stays at 2. The message goes on with the system's
    // own error text, so rfind at 0 compares only its start.
    EXPECT_FALSE(probe.LoadFromFile(dir.file("missing.bin"), true));
    EXPECT_EQ(testing::internal::GetCapturedStderr().rfind("Cannot open file \"" + dir.file("missing.bin") +
                                                               "\" for reading.\nError given by the system: ",
                                                           0),
              0u);
    EXPECT_EQ(probe.loads, 2);
}

TEST(BaseFileSave, WritesSaveImageOrNothing)
{
    TempDir dir;
    ProbeFile probe;
    EXPECT_TRUE(probe.SaveToFile(dir.file("out.bin")));
    EXPECT_EQ(dir.read("out.bin"), "SAVED");

    probe.save_gives_null = true;
    testing::internal::CaptureStderr();
    // A null Save fails silently even with reporting on, and the earlier out.bin keeps its
    // content.
    EXPECT_FALSE(probe.SaveToFile(dir.file("out.bin"), true));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(dir.read("out.bin"), "SAVED");
    EXPECT_FALSE(dir.exists("none.bin"));

    probe.save_gives_null = false;
    // The third argument builds the path: without it the missing sub directory fails the save, and
    // with it the directory is made first.
    EXPECT_FALSE(probe.SaveToFile(dir.file("sub/out.bin"), false, false));
    EXPECT_TRUE(probe.SaveToFile(dir.file("sub/out.bin"), false, true));
    EXPECT_EQ(dir.read("sub/out.bin"), "SAVED");
}

TEST(BaseFileDecompile, PrintsAsTinyXmlWithCrLf)
{
    TempDir dir;
    ProbeFile probe;
    testing::internal::CaptureStderr();
    EXPECT_TRUE(probe.DecompileToFile(dir.file("out.xml"), true, false));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(dir.read("out.xml"), kPrinted);

    // Nested directories that do not exist yet are made when the third argument is true.
    EXPECT_TRUE(probe.DecompileToFile(dir.file("deep/er/out.xml"), true, true));
    EXPECT_EQ(dir.read("deep/er/out.xml"), kPrinted);
}

TEST(BaseFileDecompile, FailuresAreReported)
{
    TempDir dir;
    ProbeFile probe;
    struct Case {
        std::string path;
        bool build_path;
        bool decompile;
        std::string message;
    } cases[] = {
        {dir.file("a.xml"), false, false, "Decompilation of file \"%s\" failed.\n"},
        // A directory that cannot be made ("%X%" is never created).
        {dir.file("p/%X%/q/a.xml"), true, true, "Cannot create path for file \"%s\"\n"},
        // The write itself fails: no such directory, or the device is full.
        {dir.file("none/a.xml"), false, true, "Cannot create/write file \"%s\"\n"},
        {"/dev/full", false, true, "Cannot create/write file \"%s\"\n"},
    };
    for (const Case &c : cases) {
        // The /dev/full case is skipped on systems that lack it.
        if (c.path == "/dev/full" && !fs::exists(c.path))
            continue;
        probe.decompile = c.decompile;
        std::string expected = c.message;
        // Puts the path in place of %s to give the exact expected message.
        expected.replace(expected.find("%s"), 2, c.path);
        testing::internal::CaptureStderr();
        EXPECT_FALSE(probe.DecompileToFile(c.path, true, c.build_path)) << c.path;
        EXPECT_EQ(testing::internal::GetCapturedStderr(), expected);
        testing::internal::CaptureStderr();
        // With reporting off, the same failure prints nothing.
        EXPECT_FALSE(probe.DecompileToFile(c.path, false, c.build_path)) << c.path;
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    }
    EXPECT_FALSE(dir.exists("a.xml"));
}

TEST(BaseFileCompile, ParsesAndHandsDocumentToCompile)
{
    TempDir dir;
    dir.write("in.xml", "<?xml version=\"1.0\" ?>\r\n<objects count=\"1\">\r\n<o/>\r\n</objects>\r\n");
    ProbeFile probe;
    EXPECT_TRUE(probe.CompileFromFile(dir.file("in.xml")));
    EXPECT_EQ(probe.compiled_root, "objects");

    probe.compile_result = false;
    testing::internal::CaptureStderr();
    // With reporting on, a false verdict from Compile gives the generic compilation failure
    // message.
    EXPECT_FALSE(probe.CompileFromFile(dir.file("in.xml"), true));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Compilation of file \"" + dir.file("in.xml") + "\" failed.\n");
}

// TinyXML reads the text as it reads a file itself: CR LF and a lone CR are
// one line end, and nothing after a NUL counts. A document cut inside a UTF-8
// character is refused without TinyXML stepping past the end of the text.
TEST(BaseFileCompile, TextReachesTinyXmlAsFromAFile)
{
    TempDir dir;
    dir.write("lines.xml", "<r v=\"a\r\nb\rc\">x\r\ny\ry</r>\r\n");
    // The 22 bytes include the NUL and the broken tail after it, which must not reach the parse.
    dir.write("embedded_nul.xml", std::string("<r v=\"1\">t</r>\0<broken", 22));
    dir.write("crs.xml", "<r v=\"\r\r\na\n\rb\">x</r>\r");
    dir.write("bad_crlf.xml", "<a>\r\n<b x='1'>\r\n<c y=\"2\" z></b></a>");
    dir.write("cut.xml", "<r v=\"\xE9");
    dir.write("cut_text.xml", "<r>\xF0\x9F");

    ProbeFile probe;
    EXPECT_TRUE(probe.CompileFromFile(dir.file("lines.xml"), true));
    // TinyXML folds the white space of text, not of attribute values.
    EXPECT_EQ(probe.compiled_value, "a\nb\nc|x y y");
    EXPECT_TRUE(probe.CompileFromFile(dir.file("embedded_nul.xml"), true));
    EXPECT_EQ(probe.compiled_value, "1|t");
    EXPECT_TRUE(probe.CompileFromFile(dir.file("crs.xml"), true));
    // Each lone CR, CR LF or LF is one line end, so "\r\r\na\n\rb" gives two newlines before a and
    // two before b.
    EXPECT_EQ(probe.compiled_value, "\n\na\n\nb|x");

    // The rows and columns are TinyXML's own. The CR LF file reports the same Row=3, col=11 as the
    // LF-only file in the next test.
    struct Case {
        std::string name, message;
    } cases[] = {
        {"bad_crlf.xml", "Error reading Attributes.. Row=3, col=11"},
        {"cut.xml", "Error parsing Element.. Row=1, col=4"},
        {"cut_text.xml", "Error reading Element value.. Row=0, col=0"},
    };
    for (const Case &c : cases) {
        testing::internal::CaptureStderr();
        EXPECT_FALSE(probe.CompileFromFile(dir.file(c.name), true)) << c.name;
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  "Error parsing file \"" + dir.file(c.name) +
                      "\". This is what tinyxml has to say: " + c.message + ".\n");
    }
    // Only the three well-formed files reached Compile.
    EXPECT_EQ(probe.compiles, 3);
}

TEST(BaseFileCompile, FailuresAreReportedWithoutCompiling)
{
    TempDir dir;
    // A directory named like an XML file cannot be opened as one.
    fs::create_directory(dir.path() / "folder.xml");
    dir.write("bad.xml", "<a>\n<b x='1'>\n<c y=\"2\" z></b></a>");
    dir.write("empty.xml", "");
    std::string deep;
    // 200000 levels, far past the limit. Row=2, col=301 is where the 101st "<a>" starts on the
    // second line (100 * 3 + 1).
    for (int i = 0; i < 200000; i++)
        deep += "<a>";
    dir.write("deep.xml", "<?xml version=\"1.0\" ?>\n" + deep);

    struct Case {
        std::string name, message;
    } cases[] = {
        {"missing.xml", "Cannot open file \"%s\"\n"},
        {"folder.xml", "Cannot open file \"%s\"\n"},
        // TinyXML's own texts end in a full stop, hence the two.
        {"bad.xml",
         "Error parsing file \"%s\". This is what tinyxml has to say: Error reading Attributes.. Row=3, "
         "col=11.\n"},
        {"empty.xml", "Error parsing file \"%s\". This is what tinyxml has to say: Error document empty.. "
                      "Row=0, col=0.\n"},
        {"deep.xml",
         "Error parsing file \"%s\". Elements are nested more than 100 levels deep. Row=2, col=301.\n"},
    };
    ProbeFile probe;
    for (const Case &c : cases) {
        std::string path = dir.file(c.name);
        std::string expected = c.message;
        expected.replace(expected.find("%s"), 2, path);
        testing::internal::CaptureStderr();
        EXPECT_FALSE(probe.CompileFromFile(path, true)) << c.name;
        EXPECT_EQ(testing::internal::GetCapturedStderr(), expected);
        testing::internal::CaptureStderr();
        EXPECT_FALSE(probe.CompileFromFile(path, false)) << c.name;
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    }
    // No case reached Compile, since every failure comes before it.
    EXPECT_EQ(probe.compiles, 0);
}

// At the limit, behind every construct that moves TinyXML over tags, the
// parse goes through also when the caller has too little stack for that
// many levels of TinyXML's recursion (16 KB): it runs on a stack of its own.
TEST(BaseFileCompile, DeepButAcceptableNestingStillParses)
{
    TempDir dir;
    std::string text;
    // Alternate levels hide '<' and '>' inside quoted attributes, a comment, CDATA and character
    // references, so a depth count that took them for tags would go wrong.
    for (int i = 0; i < BaseFile::kMaxXmlDepth; i++)
        text += i % 2 ? "<a x='>' y=\"/>\"><!-- <b> --><![CDATA[<c>]]>" : "<a x=\"&#x\"x41;\">&#x<b>x9;";
    for (int i = 0; i < BaseFile::kMaxXmlDepth; i++)
        text += "</a>";
    dir.write("ok.xml", text);
    ProbeFile probe;
    bool compiled = false;
    // 16u << 10 is 16384 bytes for the calling thread. The lambda captures by reference, so
    // compiled is set in this frame.
    Platform::RunWithStack(16u << 10, [&]() { compiled = probe.CompileFromFile(dir.file("ok.xml"), true); });
    EXPECT_TRUE(compiled);
    EXPECT_EQ(probe.compiled_root, "a");
}

// Tags hidden from a scan that does not read character references as
// TinyXML does (they run to the next ';', over quotes), and an element with
// a hundred thousand attributes, which TinyXML takes minutes to read.
TEST(BaseFileCompile, RefusesHostileShapesBeforeTheParse)
{
    TempDir dir;
    const std::string objdb = "<KidsObjDB version=\"0\" platform=\"10\" name_file=\"0\">";
    std::string levels;
    // 45000 levels after the hiding element, far over the limit.
    for (int i = 0; i < 45000; i++)
        levels += "<a>";
    // The first level too deep is the 99th "<a>" after the root and the trick.
    const std::string deep_message =
        "Error parsing file \"%s\". Elements are nested more than 100 levels deep. Row=1, col=";
    std::string attributes = "<r>\n <e";
    for (int i = 0; i < 100000; i++)
        attributes += " a" + std::to_string(i) + "=\"" + std::to_string(i % 7) + "\"";
    attributes += "/>\n</r>\n";

    // 16 and 15 are the lengths of the two hiding elements, 98 * 3 skips the 98 "<a>" that still
    // fit, and + 1 makes the column 1-based. The attribute case reports Row=2, col=2, where "<e"
    // starts after one space.
    struct Case {
        std::string name, text, message;
    } cases[] = {
        {"hex.xml", objdb + "<a x=\"&#x\"x41;\">" + levels,
         deep_message + std::to_string(objdb.size() + 16 + 98 * 3 + 1) + ".\n"},
        {"decimal.xml", objdb + "<a x='&#'#65;'>" + levels,
         deep_message + std::to_string(objdb.size() + 15 + 98 * 3 + 1) + ".\n"},
        {"attributes.xml", attributes,
         "Error parsing file \"%s\". An element has more than 64 attributes. Row=2, col=2.\n"},
    };
    ProbeFile probe;
    for (const Case &c : cases) {
        dir.write(c.name, c.text);
        std::string expected = c.message;
        expected.replace(expected.find("%s"), 2, dir.file(c.name));
        testing::internal::CaptureStderr();
        EXPECT_FALSE(probe.CompileFromFile(dir.file(c.name), true)) << c.name;
        EXPECT_EQ(testing::internal::GetCapturedStderr(), expected);
    }
    // All three shapes were refused before Compile.
    EXPECT_EQ(probe.compiles, 0);
}

TEST(BaseFileCompile, WrappersOfAPlainBaseFileAllFail)
{
    TempDir dir;
    dir.write("in.xml", "<a/>");
    dir.write("in.bin", "x");
    BaseFile plain;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(plain.LoadFromFile(dir.file("in.bin"), true));
    EXPECT_FALSE(plain.SaveToFile(dir.file("out.bin"), true, false));
    EXPECT_FALSE(plain.DecompileToFile(dir.file("out.xml"), true, false));
    EXPECT_FALSE(plain.CompileFromFile(dir.file("in.xml"), true, false));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Decompilation of file \"" + dir.file("out.xml") +
                                                          "\" failed.\nCompilation of file \"" +
                                                          dir.file("in.xml") + "\" failed.\n");
    EXPECT_FALSE(dir.exists("out.bin"));
    EXPECT_FALSE(dir.exists("out.xml"));
}

TEST(BaseFileSmart, SuffixChoosesTheForm)
{
    TempDir dir;
    ProbeFile probe;
    // The suffix match ignores case and needs ".xml" at the very end, so "a.xml.bak" is loaded as
    // binary.
    struct Case {
        std::string name;
        bool xml;
    } cases[] = {
        {"a.xml", true},      {"a.XML", true},        {"a.kidsobjdb.Xml", true},
        {"a.xml.bak", false}, {"a.kidsobjdb", false},
    };
    for (const Case &c : cases) {
        dir.write(c.name, "<r/>");
        // The counts are taken before the call, so the differences show whether Load or Compile
        // ran.
        int loads = probe.loads, compiles = probe.compiles;
        EXPECT_TRUE(probe.SmartLoad(dir.file(c.name))) << c.name;
        EXPECT_EQ(probe.compiles - compiles, c.xml ? 1 : 0) << c.name;
        EXPECT_EQ(probe.loads - loads, c.xml ? 0 : 1) << c.name;

        std::string out = "out_" + c.name;
        // SmartSave chooses the same way: an XML suffix writes kPrinted, and anything else writes
        // the Save image.
        EXPECT_TRUE(probe.SmartSave(dir.file(out))) << c.name;
        EXPECT_EQ(dir.read(out), c.xml ? std::string(kPrinted) : std::string("SAVED")) << c.name;
    }

    // compile_flag reaches Compile as it was given.
    for (bool flag : {true, false, true}) {
        EXPECT_TRUE(probe.SmartLoad(dir.file("a.xml"), false, flag));
        EXPECT_EQ(probe.compile_flag, flag);
    }
}

} // namespace
