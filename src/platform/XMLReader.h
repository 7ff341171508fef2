// A small, strict, non-validating XML reader for the games' configuration: a document in memory
// becomes a tree of nodes. Bytes are characters; no encoding is interpreted; DOCTYPE is refused.
#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

// Every error of the reader, with one of its fixed English messages and no position.
class EXMLError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

enum class TXMLNodeKind : uint8_t {
    Document = 0,
    Element = 1,
    Attribute = 2,
    ProcessingInstruction = 3,
    XMLDeclaration = 4
};

class TXMLNode {
public:
    explicit TXMLNode(TXMLNodeKind kind, std::string name = {}, std::string value = {});
    TXMLNode(const TXMLNode&) = delete;
    TXMLNode& operator=(const TXMLNode&) = delete;

    std::string Value;
    std::string Name;
    TXMLNodeKind Kind;

    TXMLNode* AddChild(std::unique_ptr<TXMLNode> node);
    // Takes the node out of the children; the caller decides whether it lives on.
    std::unique_ptr<TXMLNode> RemoveChild(const TXMLNode* node);
    int ChildCount() const { return int(Children_.size()); }
    TXMLNode* Child(int i) const;
    // The n-th child (from 0) named `name`, attribute or element alike; nullptr when there is none.
    TXMLNode* FindChild(const std::string& name, int n) const;
    TXMLNode* ChildByName(const std::string& name) const { return FindChild(name, 0); }
    // `Value` as an integer (optional sign, decimal or "$" hexadecimal); EXMLError otherwise.
    int AsInteger() const;

private:
    std::vector<std::unique_ptr<TXMLNode>> Children_;
};

// The integer conversion of AsInteger and of numeric references: leading spaces, an optional sign,
// decimal digits or "$" and hexadecimal digits, nothing after; 32 bits (hexadecimal wraps).
bool XMLStrToInt(const std::string& text, int& value);

// A reader position saved for going back after a failed match.
struct TXMLReaderState {
    virtual ~TXMLReaderState() = default;
};

class TXMLReader {
public:
    virtual ~TXMLReader() = default;
    // The document node (owned by the caller); EXMLError on any error, nothing partial is returned.
    std::unique_ptr<TXMLNode> ReadDocument();

    // Elements nested deeper than this are refused, so a hostile file cannot exhaust the stack.
    static constexpr int kMaxDepth = 256;

    unsigned char Current = 0; // the current character; 0 after the end of the data

protected:
    virtual bool AtEnd() = 0; // no character left to read
    virtual void DisposeState(std::unique_ptr<TXMLReaderState> state) = 0;
    virtual void NextChar() = 0;
    virtual void RestoreState(const TXMLReaderState& state) = 0;
    virtual std::unique_ptr<TXMLReaderState> SaveState() = 0;

private:
    bool Ended();
    void Advance();
    bool MatchLiteral(const char* s);
    int SkipBlanks();
    bool ReadName(std::string& name);
    bool ReadAttribute(TXMLNode& node);
    bool ReadElement(TXMLNode& parent, int depth);
    void ReadContent(TXMLNode& element, int depth);
    bool ReadCDATA(TXMLNode& element);
    bool ReadCharData(TXMLNode& element);
    bool ReadComment();
    bool ReadProcessingInstruction(TXMLNode& parent);
    bool ReadEndTag(const TXMLNode& element);
    unsigned char ReadReference();
    void ReadMisc(TXMLNode& document);
};

class TXMLStringReader : public TXMLReader {
public:
    explicit TXMLStringReader(std::string text) : Data(std::move(text)) {}

    std::string Data;
    size_t Position = 1; // 1-based index of the next character to read

protected:
    bool AtEnd() override { return Position > Data.size(); }
    void DisposeState(std::unique_ptr<TXMLReaderState> state) override;
    void NextChar() override;
    void RestoreState(const TXMLReaderState& state) override;
    std::unique_ptr<TXMLReaderState> SaveState() override;
};

struct TXMLStringReaderState : TXMLReaderState {
    size_t Position = 1;
    unsigned char Current = 0;
};
