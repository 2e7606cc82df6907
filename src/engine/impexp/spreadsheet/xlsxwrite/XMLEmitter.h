#pragma once

#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

// A small XML writer: `xml::Emitter` writes text straight into a stream, escaping as it goes; `xml::Element` and
// `xml::Document` build a small tree and print it through an emitter. No line breaks but the one after the
// declaration, no indentation. Text is UTF-8 and passes through unchanged but for the five escaped characters.

namespace Zelto::xml {

/// Writes the text with `"`, `&`, `'`, `<` and `>` replaced by their references; every other byte unchanged.
void FixAndPrintSpecialChars(std::ostream& stream, std::string_view text);
/// The same, appended to a text.
void AppendEscaped(std::string& out, std::string_view text);

/// Writes XML into a stream it does not own. Keeps no stack of open elements: callers name the element again when
/// they close it. Misuse is silent: attributes given while no start tag is open, and texts given while one is, are
/// dropped. Failures only set the stream's state.
class Emitter {
public:
    explicit Emitter(std::ostream& stream) : mStream(stream) {}

    /// The declaration, a line feed, and a flush.
    void EmitXMLHeader();
    /// "<" and the name. A start tag that is still open is not closed first.
    void OpenElement(const std::string& name);
    void EmitAttribute(const std::string& name, const std::string& value);
    /// Closes an open start tag with ">".
    void EmitChildrenNow();
    void EmitText(std::string_view text);
    /// Markup as it stands, escaped by the caller, under the rule of texts: dropped while a start tag is open. A
    /// caller that writes many small elements builds them into one text and gives it here.
    void EmitMarkup(std::string_view markup);
    /// "/>" while the start tag is open (an empty element), else the end tag.
    void CloseElement(const std::string& name);

    std::ostream& stream() { return mStream; }

private:
    std::ostream& mStream;
    bool mTagOpen = false;
};

class Element;

/// What an element holds: a child element or a text.
class Content {
public:
    virtual ~Content() = default;
    virtual void print(Emitter& emitter) const = 0;
};

/// An element with its attributes (printed sorted by name, bytewise) and contents (in the order added). Owns its
/// children.
class Element {
public:
    explicit Element(std::string name);
    Element(const Element&) = delete;
    Element& operator=(const Element&) = delete;
    virtual ~Element();

    /// The new child, owned by this element.
    Element& addSubElement(const std::string& name);
    /// Replaces an earlier value of the same name.
    Element& setAttribute(const std::string& name, const std::string& value);
    Element& addText(const std::string& text);
    /// An element without contents prints as an empty-element tag; one with contents, even an empty text, gets an end
    /// tag.
    void print(Emitter& emitter) const;

    const std::string& name() const { return mName; }
    size_t childCount() const { return mContents.size(); }

private:
    std::string mName;
    std::vector<std::unique_ptr<Content>> mContents;
    std::map<std::string, std::string> mAttributes;
};

class ElementContent final : public Content {
public:
    explicit ElementContent(const std::string& name) : mElement(name) {}
    Element& element() { return mElement; }
    void print(Emitter& emitter) const override { mElement.print(emitter); }

private:
    Element mElement;
};

class StringContent final : public Content {
public:
    explicit StringContent(std::string text) : mText(std::move(text)) {}
    void print(Emitter& emitter) const override { emitter.EmitText(mText); }

private:
    std::string mText;
};

/// The root element of a part.
class Document : public Element {
public:
    explicit Document(const std::string& rootName) : Element(rootName) {}
    Element& rootElement() { return *this; }
    /// The declaration, then the tree.
    void print(std::ostream& stream) const;
};

/// What the style registries print: an object that adds its element to a parent.
class XMLPrintable {
public:
    virtual ~XMLPrintable() = default;
    virtual void print(Element& parent) const = 0;
};

}  // namespace Zelto::xml
