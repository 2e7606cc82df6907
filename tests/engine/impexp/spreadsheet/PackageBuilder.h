#pragma once

#include <filesystem>
#include <map>
#include <string>

#include "engine/foundation/fs/tffs.h"
#include "engine/impexp/spreadsheet/xmlparse/OOXMLParser.h"
#include "engine/impexp/spreadsheet/xmlparse/TFXMLAdapt.h"

namespace Zelto::Test {

using Parts = std::map<std::string, std::string>;

/// Writes a zip archive that holds each part under its name.
inline void WritePackage(const std::filesystem::path& path, const Parts& parts) {
    tffs_startup(nullptr);
    TFFS_PRIVATE_FSYS* base = tffs_create_fs(kTFFSTypeBase, nullptr);
    TFFS_PRIVATE_PATH* file = tffs_create_path_internal(base, kTFFSPathText, path.c_str());
    TFFS_PRIVATE_STRM* stream = tffs_fopen(file, "w+");
    TFFS_PRIVATE_FSYS* archive = tffs_create_fs(kTFFSTypeZipWrite, stream);
    for (const auto& [name, bytes] : parts) {
        TFFS_PRIVATE_PATH* part = tffs_create_path_internal(archive, kTFFSPathText, name.c_str());
        TFFS_PRIVATE_STRM* out = tffs_fopen(part, "w");
        tffs_fwrite(bytes.data(), 1, bytes.size(), out);
        tffs_release(out);
        tffs_release(part);
    }
    tffs_release(archive);
    tffs_release(stream);
    tffs_release(file);
    tffs_release(base);
    tffs_shutdown();
}

inline constexpr char kRelationshipsNamespace[] = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
inline constexpr char kWorksheetType[] =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet";

/// A styles part whose cell formats 0 to 3 are general, the custom 0.0%, a date (14) and a date and time (22).
inline constexpr char kStyles[] =
    R"(<styleSheet><numFmts><numFmt numFmtId="164" formatCode="0.0%"/></numFmts><cellXfs><xf numFmtId="0"/>)"
    R"(<xf numFmtId="164"/><xf numFmtId="14"/><xf numFmtId="22"/></cellXfs></styleSheet>)";

/// A package with one worksheet named "S" at xl/worksheets/sheet1.xml.
inline Parts OneSheet(const std::string& sheet, const std::string& sharedStrings = {}) {
    Parts parts = {
        {"xl/workbook.xml", std::string("<workbook xmlns:r=\"") + kRelationshipsNamespace +
                                "\"><sheets><sheet name=\"S\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>"},
        {"xl/_rels/workbook.xml.rels", std::string("<Relationships><Relationship Id=\"rId1\" Type=\"") +
                                           kWorksheetType + "\" Target=\"worksheets/sheet1.xml\"/></Relationships>"},
        {"xl/styles.xml", kStyles},
        {"xl/worksheets/sheet1.xml", sheet},
    };
    if (!sharedStrings.empty()) parts["xl/sharedStrings.xml"] = sharedStrings;
    return parts;
}

/// Hands out the parsers of another factory, counting them and their work, and no event parsers when asked to.
class CountingFactory final : public OOXMLParserFactory {
public:
    CountingFactory(OOXMLParserFactory& inner, bool events) : mInner(inner), mEvents(events) {}

    OOXMLDOMParser* AcquireDOMParser(TFFS_PRIVATE_PATH* path, OOXMLParseActivityMonitor* monitor) override {
        ++domParsers;
        return mInner.AcquireDOMParser(path, monitor);
    }
    void ReleaseDOMParser(OOXMLDOMParser* parser) override {
        if (const auto* tree = dynamic_cast<const TFXMLAdapt::XMLDOMParser*>(parser)) domSteps += tree->GetSteps();
        mInner.ReleaseDOMParser(parser);
    }
    OOXMLEventParser* AcquireEventParser(TFFS_PRIVATE_PATH* path) override {
        ++eventParsers;
        return mEvents ? mInner.AcquireEventParser(path) : nullptr;
    }
    void ReleaseEventParser(OOXMLEventParser* parser) override { mInner.ReleaseEventParser(parser); }

    int domParsers = 0;
    int eventParsers = 0;
    /// The children that the tree parsers stepped over, as they were given back.
    size_t domSteps = 0;

private:
    OOXMLParserFactory& mInner;
    bool mEvents;
};

}  // namespace Zelto::Test
