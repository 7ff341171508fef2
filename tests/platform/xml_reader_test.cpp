// The XML reader: every example of its rules as one table, the integer conversion and its message,
// nesting depth, and the inputs kept from fuzzing.
#include "platform/XMLReader.h"
#include "support/FuzzReplay.h"

#include <gtest/gtest.h>

namespace {

// A row takes one of two shapes. With Error set, only the exact message is compared and the fields
// after it go unread, so their defaults let such a row stop after three values. With Error null,
// the remaining fields describe the root element.
struct XmlCase {
    const char* Name;
    std::string Text;
    const char* Error; // nullptr: the document reads
    // For documents that read: the root element's value, its child count, and "name=value" of its
    // first child (empty to skip).
    const char* RootValue = "";
    // Attributes, child elements and processing instructions count here; comments and text do not.
    // CommentsAndPIsKept has a processing instruction, a comment and the text "w" inside its root,
    // and expects 1.
    int RootChildren = 0;
    // Give this only for a root with at least one child, since any non-empty string makes the test
    // read Child(0).
    const char* FirstChild = "";
};

// An empty-element root such as <a/> needs at least one more character after it, which is why
// those rows end in a line break; a root closed by an end tag may finish the text.
// ReferenceLowByte keeps just the low byte of the number: 321 is 0x141, and 0x41 is "A".
const XmlCase kCases[] = {
    {"EmptyText", "", "Unexpected end of data"},
    {"EmptyElementAtTheVeryEnd", "<a/>", "Unexpected end of data"},
    {"EmptyElementAndLineBreak", "<a/>\n", nullptr, "", 0},
    {"AttributesAndReference", "<a x=\"1\" y='2'>t &amp; u</a>", nullptr, "t & u", 2, "x=1"},
    {"NumericReferences", "<a>&#65;&#x42;</a>", nullptr, "AB"},
    {"ReferenceInAttribute", "<a v=\"x &lt; y\"/>\n", nullptr, "", 1, "v=x < y"},
    {"InnerBlanksKeptOuterTrimmed", "<a>  text <b/> more  </a>", nullptr, "text  more", 1, "b="},
    {"EndTagMismatch", "<a></b>", "End tag name \"b\" does not match start tag name \"a\""},
    {"CharDataWithCDATAEnd", "<a>x]]>y</a>", "Character data cannot contain \"]]>\""},
    {"DocType", "<!DOCTYPE a><a/>\n", "DocTypeDecl parsing not yet implemented"},
    {"BlankBeforeDeclaration", " <?xml version=\"1.0\"?><a/>\n",
     "Processing instruction cannot have the reserved name \"xml\""},
    {"TrailingRubbishIgnored", "<a>v</a> rubbish & <<", nullptr, "v"},
    {"Declaration", "<?xml version=\"1.0\" ?>\n<a>v</a>", nullptr, "v"},
    {"DeclarationNotTerminated", "<?xml version=\"1.0\" ><a/>", "XML declaration not terminated with \"?>\""},
    {"CommentsAndPIsKept", "<!-- c --><?p x?><a><?q y ?><!--z-->w</a>", nullptr, "w", 1, "q=y "},
    {"CDATA", "<a><![CDATA[<&>]]></a>", nullptr, "<&>"},
    {"CommentEndingInThreeDashes", "<a><!-- x ---></a>", "Comments cannot end in \"--->\""},
    {"PIWithoutName", "<? x?><a/>", "Processing instruction does not contain valid name"},
    {"UnterminatedPI", "<a/><?p x", "Unterminated processing instruction"},
    {"MissingElement", "  <!-- only -->  ", "Missing element"},
    {"NoEndingTag", "<a>text", "No ending tag for a"},
    {"TagNotTerminated", "<a x=\"1\"/ >", "Tag not terminated properly"},
    {"TagNotTerminatedOther", "<a x=\"1\" ?>", "Tag not terminated properly"},
    {"EndTagMissingBracket", "<a></a x>", "End tag missing \">\""},
    {"EqualsMissing", "<a x \"1\"/>", "Equals sign missing in attribute"},
    {"AttributeMissingValue", "<a x=1/>", "Attribute \"x\" missing value"},
    {"LessThanInAttribute", "<a x=\"<\"/>", "Invalid character \"<\" in attribute value"},
    {"UnknownReference", "<a>&nbsp;</a>", "Unrecognized reference"},
    {"BadDecimalReference", "<a>&#6x;</a>", "Invalid integer in reference &#6x;"},
    {"BadHexReference", "<a>&#xZ;</a>", "Invalid integer in reference &#xZ;"},
    {"UnterminatedReference", "<a>&amp", "Unexpected end of data"},
    {"ReferenceLowByte", "<a>&#321;</a>", nullptr, "A"},
    {"NamesAreCaseSensitive", "<a></A>", "End tag name \"A\" does not match start tag name \"a\""},
    {"UpperCaseXMLIsAnOrdinaryPI", "<a><?XML v?></a>", nullptr, "", 1, "XML=v"},
};

class XmlTable : public ::testing::TestWithParam<XmlCase> {};

// The message is part of the contract, so the error branch catches and compares the text instead
// of merely expecting a throw.
TEST_P(XmlTable, ReadsOrRaisesExactly) {
    const XmlCase& c = GetParam();
    TXMLStringReader reader(c.Text);
    if (c.Error) {
        try {
            reader.ReadDocument();
            // FAIL leaves the test at once, so a document that wrongly reads is reported once.
            FAIL() << "no error";
        } catch (const EXMLError& e) {
            EXPECT_STREQ(e.what(), c.Error);
        }
        return;
    }
    std::unique_ptr<TXMLNode> doc = reader.ReadDocument();
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->Kind, TXMLNodeKind::Document);
    const TXMLNode* root = nullptr;
    // The root is picked by kind, not position, because declarations and processing instructions
    // are children of the document too.
    for (int i = 0; i < doc->ChildCount(); ++i)
        if (doc->Child(i)->Kind == TXMLNodeKind::Element)
            root = doc->Child(i);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->Value, c.RootValue);
    EXPECT_EQ(root->ChildCount(), c.RootChildren);
    if (*c.FirstChild) {
        // An element without text gives an empty right side, as in "b="; a processing instruction
        // keeps its trailing blank, as in "q=y ".
        EXPECT_EQ(root->Child(0)->Name + "=" + root->Child(0)->Value, c.FirstChild);
    }
}

// The row's Name becomes the end of the test's name, so names must be unique and use only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Part, XmlTable, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(XmlReader, TreeShapeKindsAndLookups) {
    TXMLStringReader reader("<?xml version=\"1.0\"?>\n<!-- c -->\n<?style s?>\n<Gallery Value=\"attr\">"
                            "<Value>elem</Value><Level n=\"1\"/><Level n=\"2\"/></Gallery>\n<?after?>");
    const auto doc = reader.ReadDocument();
    // Declaration, style instruction, Gallery and the instruction after it make four; the comment
    // leaves no node.
    ASSERT_EQ(doc->ChildCount(), 4);
    EXPECT_EQ(doc->Child(0)->Kind, TXMLNodeKind::XMLDeclaration);
    EXPECT_EQ(doc->Child(0)->Name, "");
    EXPECT_EQ(doc->Child(0)->ChildByName("version")->Value, "1.0");
    EXPECT_EQ(doc->Child(1)->Kind, TXMLNodeKind::ProcessingInstruction);
    EXPECT_EQ(doc->Child(1)->Value, "s");
    EXPECT_EQ(doc->Child(3)->Name, "after");
    TXMLNode* g = doc->ChildByName("Gallery");
    ASSERT_NE(g, nullptr);
    // Attributes come first, so a lookup by name finds the attribute before the element.
    EXPECT_EQ(g->Child(0)->Kind, TXMLNodeKind::Attribute);
    EXPECT_EQ(g->ChildByName("Value")->Value, "attr");
    // The second argument is a zero-based index among children of the same name: 0 would be the
    // attribute, 1 is the element.
    EXPECT_EQ(g->FindChild("Value", 1)->Value, "elem");
    EXPECT_EQ(g->FindChild("Level", 1)->ChildByName("n")->AsInteger(), 2);
    EXPECT_EQ(g->FindChild("Level", 2), nullptr);
    EXPECT_EQ(g->ChildByName("Nothing"), nullptr);

    // The caller owns the detached node from here on, and later lookups no longer see it.
    std::unique_ptr<TXMLNode> removed = g->RemoveChild(g->Child(0));
    ASSERT_TRUE(removed);
    EXPECT_EQ(g->ChildByName("Value")->Value, "elem");
}

TEST(XmlReader, AsIntegerFormsAndMessage) {
    // Leading blanks and a sign are accepted, trailing blanks are not. "$" marks hexadecimal,
    // where all 32 bits may be used: $FFFFFFFF wraps to -1, while $100000000 needs a 33rd bit and
    // is refused. Decimal text must fit a signed int.
    struct {
        const char* Text;
        bool Ok;
        int Value;
    } cases[] = {{"42", true, 42},
                 {"-7", true, -7},
                 {"+7", true, 7},
                 {"  12", true, 12},
                 {"$1F", true, 31},
                 {"-$10", true, -16},
                 {"$FFFFFFFF", true, -1},
                 {"2147483647", true, 2147483647},
                 {"-2147483648", true, int(-2147483647 - 1)},
                 {"2147483648", false, 0},
                 {"", false, 0},
                 {"12 ", false, 0},
                 {"1.5", false, 0},
                 {"0x10", false, 0},
                 {"$", false, 0},
                 {"-", false, 0},
                 {"$100000000", false, 0},
                 {"abc", false, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        // The node is built by hand, without a reader; its name matters because the message quotes
        // it.
        TXMLNode node(TXMLNodeKind::Element, "ColCnt", c.Text);
        if (c.Ok) {
            EXPECT_EQ(node.AsInteger(), c.Value);
        } else {
            try {
                node.AsInteger();
                ADD_FAILURE() << "no error";
            } catch (const EXMLError& e) {
                EXPECT_STREQ(e.what(), "Node \"ColCnt\" does not contain a valid integer");
            }
        }
    }
}

TEST(XmlReader, DeepNestingIsRefusedWithAClearError) {
    // Taken from the reader, so the test follows a changed limit; exactly this many nested
    // elements must still read.
    const int ok = TXMLReader::kMaxDepth;
    std::string text;
    for (int i = 0; i < ok; ++i)
        text += "<e>";
    for (int i = 0; i < ok; ++i)
        text += "</e>";
    TXMLStringReader fits(text + "\n");
    EXPECT_NO_THROW(fits.ReadDocument());

    // A hostile file: a hundred thousand open tags.
    std::string deep;
    for (int i = 0; i < 100000; ++i)
        deep += "<e>";
    TXMLStringReader hostile(deep);
    try {
        hostile.ReadDocument();
        FAIL() << "no error";
    } catch (const EXMLError& e) {
        // No tag is ever closed, so this message also shows that the depth check fires before the
        // missing end tags are noticed.
        EXPECT_STREQ(e.what(), "Elements nested too deeply");
    }
}

} // namespace

// Kept outside the unnamed namespace, where a function declared would be local to this file.
TYPORIA_FUZZ_ENTRY(XmlFuzzInput);

TEST(XmlReader, InputsKeptFromFuzzingKeepTheReadersRules) {
    // The corpus macro must expand to a string literal, the only thing QStringLiteral accepts.
    ReplayFuzzCorpus(QStringLiteral(TYPORIA_FUZZ_CORPUS_XML), XmlFuzzInput);
}
