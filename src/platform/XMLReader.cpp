/*
 * Parses a document by recursive descent over one current byte and builds a tree of owned nodes.
 * ReadDocument loads the first byte, then takes the declaration, the parts between and the root
 * element; ReadElement and ReadContent call each other for nesting. A Read method returns false
 * when its construct is not there, while malformed input throws EXMLError. Advance throws when no
 * character is left to read, whereas NextChar sets Current to 0, so the choice between them
 * decides whether running out of input is an error at that point.
 */
#include "XMLReader.h"

#include <climits>

namespace {

// Zero is not blank, so SkipBlanks stops at the end of the data.
bool IsBlank(unsigned char c) {
    return c == 9 || c == 10 || c == 13 || c == 32;
}

bool IsNameStart(unsigned char c) {
    return c == ':' || (c >= 'A' && c <= 'Z') || c == '_' || (c >= 'a' && c <= 'z');
}

// Digits, '-', '.' and byte 0xB7 may continue a name but not begin one.
bool IsNameChar(unsigned char c) {
    return IsNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.' || c == 0xB7;
}

// n must be the length of tail, which compare reads up to its terminating zero.
bool EndsWith(const std::string& s, const char* tail, size_t n) {
    return s.size() >= n && s.compare(s.size() - n, n, tail) == 0;
}

void TrimBlanks(std::string& s) {
    size_t b = 0;
    while (b < s.size() && IsBlank((unsigned char)s[b]))
        ++b;
    size_t e = s.size();
    // e stops at b, so text made of blanks alone becomes empty.
    while (e > b && IsBlank((unsigned char)s[e - 1]))
        --e;
    s = s.substr(b, e - b);
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Nodes

TXMLNode::TXMLNode(TXMLNodeKind kind, std::string name, std::string value)
    : Value(std::move(value)), Name(std::move(name)), Kind(kind) {}

// The returned pointer stays valid while the vector grows, since the nodes themselves are on the
// heap; this node owns the child.
TXMLNode* TXMLNode::AddChild(std::unique_ptr<TXMLNode> node) {
    Children_.push_back(std::move(node));
    return Children_.back().get();
}

std::unique_ptr<TXMLNode> TXMLNode::RemoveChild(const TXMLNode* node) {
    for (auto it = Children_.begin(); it != Children_.end(); ++it)
        if (it->get() == node) {
            // Moved out before the erase, which would otherwise destroy the node the caller is to
            // receive.
            std::unique_ptr<TXMLNode> out = std::move(*it);
            Children_.erase(it);
            return out;
        }
    return nullptr;
}

TXMLNode* TXMLNode::Child(int i) const {
    if (i < 0 || i >= ChildCount())
        throw std::out_of_range("TXMLNode::Child: index out of range");
    return Children_[size_t(i)].get();
}

TXMLNode* TXMLNode::FindChild(const std::string& name, int n) const {
    // n counts down on name matches alone, because && skips n-- for other names; n = 1 thus finds
    // the second match.
    for (const auto& c : Children_)
        if (c->Name == name && n-- == 0)
            return c.get();
    return nullptr;
}

int TXMLNode::AsInteger() const {
    int v = 0;
    if (!XMLStrToInt(Value, v))
        throw EXMLError("Node \"" + Name + "\" does not contain a valid integer");
    return v;
}

// value is written on success only. A space after the sign or after the digits makes the text
// invalid.
bool XMLStrToInt(const std::string& text, int& value) {
    size_t i = 0;
    while (i < text.size() && text[i] == ' ')
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        negative = text[i++] == '-';
    if (i >= text.size())
        return false;
    if (text[i] == '$') {
        ++i;
        if (i >= text.size())
            return false;
        uint64_t v = 0;
        for (; i < text.size(); ++i) {
            const int d = HexDigit(text[i]);
            if (d < 0)
                return false;
            v = v * 16 + uint64_t(d);
            // Checked after every digit, so v cannot overflow 64 bits however long the text is.
            if (v > 0xFFFFFFFFull)
                return false;
        }
        // The 32 bits are reinterpreted as signed: $FFFFFFFF gives -1, and so does -$1.
        const uint32_t bits = negative ? uint32_t(0u - uint32_t(v)) : uint32_t(v);
        value = int32_t(bits);
        return true;
    }
    int64_t v = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9')
            return false;
        v = v * 10 + (text[i] - '0');
        // One more than INT_MAX passes here because the sign is applied later: -2147483648 is
        // valid, while 2147483648 fails the check below.
        if (v > int64_t(INT_MAX) + 1)
            return false;
    }
    if (negative)
        v = -v;
    if (v > INT_MAX)
        return false;
    value = int(v);
    return true;
}

// ---------------------------------------------------------------------------------------------
// String reader

void TXMLStringReader::DisposeState(std::unique_ptr<TXMLReaderState>) {}

void TXMLStringReader::NextChar() {
    // Position counts from 1. For the data "ab", successive calls give 'a', 'b' and then 0, with
    // Position resting at 3.
    if (Position <= Data.size()) {
        Current = (unsigned char)Data[Position - 1];
        ++Position;
    } else {
        Current = 0;
    }
}

void TXMLStringReader::RestoreState(const TXMLReaderState& state) {
    // The cast is unchecked, so the state must come from this class's SaveState.
    const auto& s = static_cast<const TXMLStringReaderState&>(state);
    Position = s.Position;
    Current = s.Current;
}

std::unique_ptr<TXMLReaderState> TXMLStringReader::SaveState() {
    auto s = std::make_unique<TXMLStringReaderState>();
    s->Position = Position;
    s->Current = Current;
    return s;
}

// ---------------------------------------------------------------------------------------------
// Parsing

// Past the last character: nothing is left and the current character is spent.
bool TXMLReader::Ended() {
    // Once the last character is read, AtEnd is already true while Current still holds it, so both
    // tests are needed.
    return AtEnd() && Current == 0;
}

// For places where more input must follow: it throws even while Current holds the last character,
// since nothing could come after it.
void TXMLReader::Advance() {
    if (AtEnd())
        throw EXMLError("Unexpected end of data");
    NextChar();
}

bool TXMLReader::MatchLiteral(const char* s) {
    // Most tries fail on the first character, where nothing has moved yet: no state to save.
    if (Current != (unsigned char)*s)
        return false;
    std::unique_ptr<TXMLReaderState> state = SaveState();
    for (; *s; ++s) {
        if (Current != (unsigned char)*s) {
            RestoreState(*state);
            DisposeState(std::move(state));
            return false;
        }
        // With NextChar, data that ends inside the literal sets Current to 0; the comparison then
        // fails and the position is restored instead of an exception being thrown.
        NextChar();
    }
    DisposeState(std::move(state));
    return true;
}

int TXMLReader::SkipBlanks() {
    int n = 0;
    while (IsBlank(Current)) {
        NextChar();
        ++n;
    }
    return n;
}

bool TXMLReader::ReadName(std::string& name) {
    // name keeps its old content when no name starts here.
    if (!IsNameStart(Current))
        return false;
    name.clear();
    while (IsNameChar(Current)) {
        name += char(Current);
        Advance();
    }
    return true;
}

std::unique_ptr<TXMLNode> TXMLReader::ReadDocument() {
    // Loads the first character; empty data throws here.
    Advance();
    auto doc = std::make_unique<TXMLNode>(TXMLNodeKind::Document);
    // Tried before ReadMisc, where ReadProcessingInstruction would reject the name "xml".
    if (MatchLiteral("<?xml")) {
        auto decl = std::make_unique<TXMLNode>(TXMLNodeKind::XMLDeclaration);
        for (;;) {
            SkipBlanks();
            if (!ReadAttribute(*decl))
                break;
        }
        SkipBlanks();
        if (!MatchLiteral("?>"))
            throw EXMLError("XML declaration not terminated with \"?>\"");
        doc->AddChild(std::move(decl));
    }
    ReadMisc(*doc);
    if (MatchLiteral("<!DOCTYPE"))
        throw EXMLError("DocTypeDecl parsing not yet implemented");
    ReadMisc(*doc);
    if (!ReadElement(*doc, 1))
        throw EXMLError("Missing element");
    ReadMisc(*doc);
    return doc;
}

// Blanks, comments and processing instructions between the parts of the document; stops at the
// end of the data (where nothing more can follow) or at anything else.
void TXMLReader::ReadMisc(TXMLNode& document) {
    // Each alternative that succeeds has consumed input, so the loop comes to an end.
    while (!Ended() && (SkipBlanks() > 0 || ReadComment() || ReadProcessingInstruction(document))) {
    }
}

bool TXMLReader::ReadAttribute(TXMLNode& node) {
    std::string name;
    if (!ReadName(name))
        return false;
    SkipBlanks();
    // Kept across Advance, so data that ends here is reported as such before a missing equals sign
    // is.
    const unsigned char equals = Current;
    Advance();
    if (equals != '=')
        throw EXMLError("Equals sign missing in attribute");
    SkipBlanks();
    if (Current != '"' && Current != '\'')
        throw EXMLError("Attribute \"" + name + "\" missing value");
    const unsigned char quote = Current;
    Advance();
    std::string value;
    while (Current != quote) {
        if (Current == '<')
            throw EXMLError("Invalid character \"<\" in attribute value");
        // The decoded byte is appended without passing the tests for '<' and the quote, so a
        // reference can put either of them into the value.
        if (Current == '&') {
            value += char(ReadReference());
            continue;
        }
        value += char(Current);
        Advance();
    }
    Advance();
    node.AddChild(std::make_unique<TXMLNode>(TXMLNodeKind::Attribute, std::move(name), std::move(value)));
    return true;
}

bool TXMLReader::ReadElement(TXMLNode& parent, int depth) {
    if (Current != '<')
        return false;
    // The '<' may belong to an end tag, so the position is saved to let ReadEndTag match "</" from
    // its first character.
    std::unique_ptr<TXMLReaderState> state = SaveState();
    Advance();
    std::string name;
    if (!ReadName(name)) {
        RestoreState(*state);
        DisposeState(std::move(state));
        return false;
    }
    DisposeState(std::move(state));
    // Checked once a name has been read: ReadContent also tries this method on the end tag of an
    // element at depth 256, and that must return false, not throw. The root has depth 1.
    if (depth > kMaxDepth)
        throw EXMLError("Elements nested too deeply");
    // Built apart and added when complete: an element that fails is never part of the tree.
    auto element = std::make_unique<TXMLNode>(TXMLNodeKind::Element, name);
    for (;;) {
        SkipBlanks();
        if (!ReadAttribute(*element))
            break;
    }
    if (Current == '/') {
        Advance();
        if (Current != '>')
            throw EXMLError("Tag not terminated properly");
        Advance();
    } else if (Current == '>') {
        Advance();
        ReadContent(*element, depth);
        // Value holds the element's text runs joined across its children, and just the outer
        // blanks go: " x " before a child and " y " after it leave "x  y" with both inner spaces.
        TrimBlanks(element->Value);
        if (!ReadEndTag(*element))
            throw EXMLError("No ending tag for " + name);
    } else {
        throw EXMLError("Tag not terminated properly");
    }
    parent.AddChild(std::move(element));
    return true;
}

void TXMLReader::ReadContent(TXMLNode& element, int depth) {
    for (;;) {
        // On a mismatch each of these leaves the position where it was, so the next one sees the
        // same character. When none fits, as at an end tag or the end of the data, the loop stops
        // and ReadElement demands the end tag.
        if (ReadCDATA(element) || ReadProcessingInstruction(element) || ReadComment() ||
            ReadElement(element, depth + 1) || ReadCharData(element))
            continue;
        if (Current == '&') {
            element.Value += char(ReadReference());
            continue;
        }
        break;
    }
}

bool TXMLReader::ReadCDATA(TXMLNode& element) {
    if (!MatchLiteral("<![CDATA["))
        return false;
    std::string text;
    // The terminator is collected along with the text and cut off afterwards; Advance throws if
    // the data ends first.
    while (!EndsWith(text, "]]>", 3)) {
        text += char(Current);
        Advance();
    }
    text.resize(text.size() - 3);
    element.Value += text;
    return true;
}

bool TXMLReader::ReadCharData(TXMLNode& element) {
    std::string text;
    while (!Ended() && Current != '&' && Current != '<') {
        text += char(Current);
        NextChar();
    }
    if (text.find("]]>") != std::string::npos)
        throw EXMLError("Character data cannot contain \"]]>\"");
    element.Value += text;
    // An empty run must report false, or ReadContent would loop for ever without consuming
    // anything.
    return !text.empty();
}

bool TXMLReader::ReadComment() {
    if (!MatchLiteral("<!--"))
        return false;
    // Gathered to recognise the ending and then dropped: comments add no node to the tree.
    std::string text;
    while (!Ended() && !EndsWith(text, "-->", 3)) {
        text += char(Current);
        NextChar();
    }
    // The terminator is part of text, so content that itself ends in a dash shows up as a third
    // dash before the '>'.
    if (EndsWith(text, "--->", 4))
        throw EXMLError("Comments cannot end in \"--->\"");
    return true;
}

bool TXMLReader::ReadProcessingInstruction(TXMLNode& parent) {
    if (!MatchLiteral("<?"))
        return false;
    std::string name;
    if (!ReadName(name))
        throw EXMLError("Processing instruction does not contain valid name");
    if (name == "xml")
        throw EXMLError("Processing instruction cannot have the reserved name \"xml\"");
    SkipBlanks();
    std::string text;
    // The ending is tested before Ended, so an instruction that closes with the last byte of the
    // data is accepted.
    while (!EndsWith(text, "?>", 2)) {
        if (Ended())
            throw EXMLError("Unterminated processing instruction");
        text += char(Current);
        NextChar();
    }
    text.resize(text.size() - 2);
    parent.AddChild(
        std::make_unique<TXMLNode>(TXMLNodeKind::ProcessingInstruction, std::move(name), std::move(text)));
    return true;
}

bool TXMLReader::ReadEndTag(const TXMLNode& element) {
    if (!MatchLiteral("</"))
        return false;
    std::string name;
    if (!ReadName(name))
        return false;
    // Names are compared byte for byte, so a difference in case is a mismatch.
    if (name != element.Name)
        throw EXMLError("End tag name \"" + name + "\" does not match start tag name \"" + element.Name +
                        "\"");
    SkipBlanks();
    if (Current != '>')
        throw EXMLError("End tag missing \">\"");
    // NextChar, because this '>' may be the last character of the document, where Advance would
    // throw.
    NextChar();
    return true;
}

unsigned char TXMLReader::ReadReference() {
    // Steps past the '&' on which the caller found Current.
    Advance();
    std::string body;
    while (Current != ';') {
        body += char(Current);
        Advance();
    }
    int code = 0;
    if (body.compare(0, 2, "#x") == 0 || body.compare(0, 1, "#") == 0) {
        // The x form is rewritten in the "$" notation of XMLStrToInt: body "#x41" becomes "$41"
        // and yields 65, as "#65" does by way of "65".
        const std::string number = body.compare(0, 2, "#x") == 0 ? "$" + body.substr(2) : body.substr(1);
        if (!XMLStrToInt(number, code))
            throw EXMLError("Invalid integer in reference &" + body + ";");
    } else if (body == "amp") {
        code = '&';
    } else if (body == "lt") {
        code = '<';
    } else if (body == "gt") {
        code = '>';
    } else if (body == "quot") {
        code = '"';
    } else if (body == "apos") {
        code = '\'';
    } else {
        throw EXMLError("Unrecognized reference");
    }
    Advance();
    // One reference yields one byte: a code above 255 keeps its low eight bits, so 321 gives 65.
    return (unsigned char)(code & 0xFF);
}
