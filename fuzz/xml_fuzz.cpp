// Fuzz target: any bytes as an XML document. The reader either raises one of its errors or gives a
// well-formed tree, and that tree written out again reads back as the same tree.
#include "platform/XMLReader.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

// Works character by character, so the ampersand of an entity it has just added is not escaped
// again: a&b becomes a&amp;b. The double quote matters for attribute values, which Write puts
// between double quotes.
std::string Escape(const std::string& s) {
    std::string out;
    for (char c : s) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

// Appends the node and everything below it to out. It relies on attributes standing before all
// other children, which Check has tested by the time this runs. An element's text goes out right
// after its start tag, ahead of its child elements.
void Write(const TXMLNode& node, std::string& out) {
    switch (node.Kind) {
    case TXMLNodeKind::Document:
        // Only a declaration may stand at the very start: a processing instruction named
        // "xml..." there would read as a declaration.
        if (node.ChildCount() > 0 && node.Child(0)->Kind != TXMLNodeKind::XMLDeclaration)
            out += '\n';
        for (int i = 0; i < node.ChildCount(); ++i)
            Write(*node.Child(i), out);
        out += '\n';
        break;
    case TXMLNodeKind::XMLDeclaration:
    case TXMLNodeKind::Element: {
        const bool decl = node.Kind == TXMLNodeKind::XMLDeclaration;
        out += decl ? "<?xml" : "<" + node.Name;
        int i = 0;
        // Stops at the first child that is not an attribute and leaves i there, so the loop after
        // the start tag goes on from the same place. A later attribute would reach the aborting
        // case below.
        for (; i < node.ChildCount() && node.Child(i)->Kind == TXMLNodeKind::Attribute; ++i)
            out += " " + node.Child(i)->Name + "=\"" + Escape(node.Child(i)->Value) + "\"";
        if (decl) {
            out += "?>";
            break;
        }
        out += ">" + Escape(node.Value);
        for (; i < node.ChildCount(); ++i)
            Write(*node.Child(i), out);
        out += "</" + node.Name + ">";
        break;
    }
    case TXMLNodeKind::ProcessingInstruction:
        // The value goes out unescaped, because XML does not expand entities inside a processing
        // instruction.
        out += "<?" + node.Name + " " + node.Value + "?>";
        break;
    case TXMLNodeKind::Attribute:
        std::abort(); // attributes are written with their element
    }
}

// Accepts a1 and refuses 1a: digits, '-', '.' and the byte 0xB7 may only follow a first character.
// The cast to unsigned keeps the comparison with 0xB7 working where char is signed.
bool IsName(const std::string& s) {
    if (s.empty())
        return false;
    for (size_t i = 0; i < s.size(); ++i) {
        const unsigned char c = (unsigned char)s[i];
        const bool start = c == ':' || c == '_' || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
        if (!start && (i == 0 || !((c >= '0' && c <= '9') || c == '-' || c == '.' || c == 0xB7)))
            return false;
    }
    return true;
}

bool IsBlank(char c) {
    return c == 9 || c == 10 || c == 13 || c == 32;
}

// The rules every tree of the reader keeps; aborts on a broken one.
void Check(const TXMLNode& node, int depth) {
    // The document is at depth 0 and its root element at 1. With kMaxDepth nested elements the
    // deepest is at kMaxDepth, and its attributes take the one extra level.
    if (depth > TXMLReader::kMaxDepth + 1)
        std::abort();
    // Turns false at the first child of another kind; an attribute after that breaks the order
    // Write depends on.
    bool attributes = true;
    for (int i = 0; i < node.ChildCount(); ++i) {
        const TXMLNode& c = *node.Child(i);
        if (c.Kind == TXMLNodeKind::Attribute) {
            if (!attributes || c.ChildCount() != 0 || !IsName(c.Name))
                std::abort();
        } else {
            attributes = false;
        }
        if (c.Kind == TXMLNodeKind::Document)
            std::abort();
        if ((c.Kind == TXMLNodeKind::Element || c.Kind == TXMLNodeKind::ProcessingInstruction) &&
            !IsName(c.Name))
            std::abort();
        if (c.Kind == TXMLNodeKind::ProcessingInstruction && c.Name == "xml")
            std::abort();
        // Only the ends of the text must be free of blanks; blanks inside it are allowed. The test
        // for empty comes first because front() and back() need at least one character.
        if (c.Kind == TXMLNodeKind::Element && !c.Value.empty() &&
            (IsBlank(c.Value.front()) || IsBlank(c.Value.back())))
            std::abort();
        // Asks only for some child, not for this one, since siblings may share a name.
        if (node.FindChild(c.Name, 0) == nullptr)
            std::abort();
        // The number itself is not checked. Text that is no integer may raise EXMLError, but
        // another exception would leave the target and end the run.
        try {
            c.AsInteger();
        } catch (const EXMLError&) {
        }
        Check(c, depth + 1);
    }
}

// Child order counts. The equal child counts tested first keep b.Child(i) within range in the
// loop.
bool Same(const TXMLNode& a, const TXMLNode& b) {
    if (a.Kind != b.Kind || a.Name != b.Name || a.Value != b.Value || a.ChildCount() != b.ChildCount())
        return false;
    for (int i = 0; i < a.ChildCount(); ++i)
        if (!Same(*a.Child(i), *b.Child(i)))
            return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::unique_ptr<TXMLNode> doc;
    try {
        TXMLStringReader reader(std::string(reinterpret_cast<const char*>(data), size));
        // The tree is used after the reader is gone, as the reader lives only inside this block.
        doc = reader.ReadDocument();
    } catch (const EXMLError&) {
        return 0;
    }
    if (!doc || doc->Kind != TXMLNodeKind::Document)
        std::abort();
    int elements = 0;
    for (int i = 0; i < doc->ChildCount(); ++i)
        elements += doc->Child(i)->Kind == TXMLNodeKind::Element;
    if (elements != 1)
        std::abort();
    // Must come before Write, which aborts on misplaced attributes and recurses without a depth
    // limit of its own.
    Check(*doc, 0);

    std::string text;
    Write(*doc, text);
    try {
        TXMLStringReader again(text);
        if (!Same(*doc, *again.ReadDocument()))
            std::abort();
    } catch (const EXMLError&) {
        std::abort(); // what the reader gave must read back
    }
    return 0;
}
