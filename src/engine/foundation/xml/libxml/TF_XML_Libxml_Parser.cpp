/*
 * Makes the input sources that the libxml2 parsers read from and turns settings into parser flags
 * and libxml2 options. Each source is created afresh and filled by the setter that fits the
 * argument; UTF-16 text, whether passed as such or recognised by its byte order mark, takes the
 * path that stores it as UTF-8.
 */
#include "engine/foundation/xml/libxml/TF_XML_Libxml_Parser.h"

#include "engine/foundation/xml/libxml/TF_XML_Libxml_Settings.h"

namespace Zelto {

RefCountedObjPtr<TF_XML_Settings> TF_XML_Libxml_Parser::GetSettings() const {
    return MakeRefCounted<TF_XML_Libxml_Settings>();
}

// The first three settings are kept as flags and overwritten by each call, while libxml2 options
// are only added, so those of an earlier call stay in force.
void TF_XML_Libxml_Parser::ApplySettings(const TF_XML_Settings& settings, bool validate) {
    mLinkTopLevelNodes = settings.HasOption(TF_XML_Settings::kLinkTopLevelNodes);
    mKeepElementsOnly = settings.HasOption(TF_XML_Settings::kElementsOnly);
    mPullByStretches = settings.HasOption(TF_XML_Settings::kPullByStretches);
    if (validate) mLibxmlOptions |= XML_PARSE_DTDVALID;
    if (settings.HasOption(TF_XML_Settings::kDropBlanks)) mLibxmlOptions |= XML_PARSE_NOBLANKS;
    mInitialised = true;
}

TF_XML_Parser::Input TF_XML_Libxml_Parser::GetInputSource(TFFS_PRIVATE_PATH* path) const {
    const Input input = MakeRefCounted<Source>();
    input->SetToTFFS(path);
    return input;
}

TF_XML_Parser::Input TF_XML_Libxml_Parser::GetInputSource(const UniversalPath& path) const {
    const Input input = MakeRefCounted<Source>();
    input->SetToFile(path);
    return input;
}

TF_XML_Parser::Input TF_XML_Libxml_Parser::GetInputSource(const unistring& textOrURL, bool isURL) const {
    if (!isURL) return GetInputSource(textOrURL.data(), textOrURL.size());
    const Input input = MakeRefCounted<Source>();
    input->SetToURL(textOrURL);
    return input;
}

TF_XML_Parser::Input TF_XML_Libxml_Parser::GetInputSource(const char16_t* text, size_t count) const {
    const Input input = MakeRefCounted<Source>();
    input->SetToBuffer(text, count);
    return input;
}

TF_XML_Parser::Input TF_XML_Libxml_Parser::GetInputSource(const char* bytes, size_t size) const {
    constexpr std::string_view kUTF16Mark = "\xFF\xFE";
    if (const std::string_view text(bytes, size); text.starts_with(kUTF16Mark)) {
        // Dividing before multiplying drops an odd last byte: of 9 bytes, 2 are the mark and 7
        // remain, which gives 6 bytes or 3 units. The subtraction cannot wrap, because the text is
        // known to start with the mark.
        const size_t wholeUnits = (size - kUTF16Mark.size()) / sizeof(char16_t) * sizeof(char16_t);
        return GetInputSource(unistring(text.substr(kUTF16Mark.size(), wholeUnits), Unicode::Encoding::kUTF16LE),
                              false);
    }
    const Input input = MakeRefCounted<Source>();
    // kNative counts as UTF-8 and names no encoding to libxml2, so the document's own declaration
    // still applies unless it claims UTF-16.
    input->SetToBuffer(bytes, size, Unicode::Encoding::kNative);
    return input;
}

}  // namespace Zelto
