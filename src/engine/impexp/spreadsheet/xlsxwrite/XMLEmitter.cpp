/*
 * Turns a tree of elements into XML text in one walk. `Document::print` puts an emitter on the
 * caller's stream and starts at the root; child elements and texts then print themselves through
 * that same emitter. Besides the stream, the emitter keeps just `mTagOpen`, which decides whether
 * attributes or texts are accepted and how an element ends. The order of calls therefore matters:
 * open, attributes, `EmitChildrenNow`, contents, close. Both escaping functions share `Escape` and
 * differ in where the pieces go.
 */
#include "engine/impexp/spreadsheet/xlsxwrite/XMLEmitter.h"

#include <string_view>

namespace Zelto::xml {

namespace {

constexpr std::string_view kDeclaration = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)";

std::string_view ReferenceFor(char byte) {
    switch (byte) {
        case '"': return "&quot;";
        case '&': return "&amp;";
        case '\'': return "&apos;";
        case '<': return "&lt;";
        case '>': return "&gt;";
        default: return {};
    }
}

/// Gives `put` the text in pieces: runs of plain bytes whole, and the reference in place of each special character.
template <class Put>
void Escape(std::string_view text, Put&& put) {
    // For `x&y&` the pieces are `x`, a reference, `y`, a reference and an empty tail: `plainStart`
    // ends at 4, the size, which `substr` still accepts.
    size_t plainStart = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        // Looking at single bytes is enough for UTF-8: the bytes of a multi-byte character are all
        // above 0x7F and match no case.
        const std::string_view reference = ReferenceFor(text[i]);
        if (reference.empty()) continue;
        put(text.substr(plainStart, i - plainStart));
        put(reference);
        plainStart = i + 1;
    }
    put(text.substr(plainStart));
}

}  // namespace

void FixAndPrintSpecialChars(std::ostream& stream, std::string_view text) {
    // Runs of plain bytes go to the stream as one piece: its buffer may write straight through.
    Escape(text,
           [&](std::string_view piece) { stream.write(piece.data(), static_cast<std::streamsize>(piece.size())); });
}

void AppendEscaped(std::string& out, std::string_view text) {
    Escape(text, [&](std::string_view piece) { out += piece; });
}

void Emitter::EmitXMLHeader() {
    mStream.write(kDeclaration.data(), kDeclaration.size());
    mStream.put(mStream.widen('\n'));
    mStream.flush();
}

void Emitter::OpenElement(const std::string& name) {
    mStream.put('<');
    mStream.write(name.data(), static_cast<std::streamsize>(name.size()));
    mTagOpen = true;
}

void Emitter::EmitAttribute(const std::string& name, const std::string& value) {
    if (!mTagOpen) return;
    mStream.put(' ');
    mStream.write(name.data(), static_cast<std::streamsize>(name.size()));
    mStream.write("=\"", 2);
    FixAndPrintSpecialChars(mStream, value);
    mStream.put('"');
}

void Emitter::EmitChildrenNow() {
    if (!mTagOpen) return;
    mStream.put('>');
    mTagOpen = false;
}

void Emitter::EmitText(std::string_view text) {
    if (!mTagOpen) FixAndPrintSpecialChars(mStream, text);
}

void Emitter::EmitMarkup(std::string_view markup) {
    if (!mTagOpen) mStream.write(markup.data(), static_cast<std::streamsize>(markup.size()));
}

void Emitter::CloseElement(const std::string& name) {
    // One flag serves any depth: closing a child leaves it false, so the parent gets its end tag.
    if (mTagOpen) {
        mStream.write("/>", 2);
        mTagOpen = false;
        return;
    }
    mStream.write("</", 2);
    mStream.write(name.data(), static_cast<std::streamsize>(name.size()));
    mStream.put('>');
}

Element::Element(std::string name) : mName(std::move(name)) {}

Element::~Element() = default;

Element& Element::addSubElement(const std::string& name) {
    auto content = std::make_unique<ElementContent>(name);
    // Taken before the move empties `content`. The child lives on the heap, so the reference
    // survives growth of the vector.
    Element& child = content->element();
    mContents.push_back(std::move(content));
    return child;
}

Element& Element::setAttribute(const std::string& name, const std::string& value) {
    mAttributes[name] = value;
    return *this;
}

Element& Element::addText(const std::string& text) {
    mContents.push_back(std::make_unique<StringContent>(text));
    return *this;
}

void Element::print(Emitter& emitter) const {
    emitter.OpenElement(mName);
    for (const auto& [name, value] : mAttributes) emitter.EmitAttribute(name, value);
    if (!mContents.empty()) {
        emitter.EmitChildrenNow();
        for (const auto& content : mContents) content->print(emitter);
    }
    emitter.CloseElement(mName);
}

void Document::print(std::ostream& stream) const {
    Emitter emitter(stream);
    emitter.EmitXMLHeader();
    // The overload here hides the inherited one, so the call names `Element`.
    Element::print(emitter);
}

}  // namespace Zelto::xml
