/*
 * Gives XML tests a shared base with one result tree and one temporary folder. Bytes go through a
 * parser set up for that call into the tree, from which tests read nodes or write the text back
 * out. Other helpers make files, gzip data and harmful or prying documents, or watch whether a
 * file gets opened. Helpers that return a value check with EXPECT, because ASSERT works only in
 * functions returning void.
 */
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <unistd.h>
#include <zlib.h>

#include <string>

#include "basekit/io/UniversalPath.h"
#include "basekit/text/Text.h"
#include "engine/foundation/xml/TF_XML.h"
#include "support/basekit/Sandbox.h"

namespace Zelto {

class XMLFixture : public testing::Test {
protected:
    using Option = TF_XML_Settings::Option;

    // An Error tests as true on failure, so EXPECT_FALSE asks for success. The options go into the
    // settings before Initialize receives them.
    RefCountedObjPtr<TF_XML_Parser> Parser(TF_XML_Parser::ParserType type, uint32_t options) {
        const auto parser = mXML.GetParser(type);
        const auto settings = parser->GetSettings();
        settings->SetOption(options, true);
        EXPECT_FALSE(parser->Initialize(settings));
        return parser;
    }

    /// Replaces the tree.
    Error Load(std::string_view bytes, uint32_t options = 0) {
        // Clears first so that Root() can find only nodes of this document, even after an earlier
        // load.
        mTree->Reset();
        const auto parser = Parser(TF_XML_Parser::kDOM, options);
        return parser->GetResults(parser->GetInputSource(bytes.data(), bytes.size()), mTree);
    }

    std::string Written() const {
        Text text;
        EXPECT_FALSE(mXML.WriteBuffer(mTree, text));
        return text.GetString().ToUTF8();
    }

    TF_XML_Result* Root() const { return mTree->GetNextPeer(nullptr); }
    UniversalPath PathOf(const std::string& name) const { return UniversalPath::FromPosixPath(mFolder / name); }
    UniversalPath FileWith(const std::string& name, std::string_view bytes) const {
        Zelto::Test::WriteFile(mFolder / name, bytes);
        return PathOf(name);
    }

    /// The bytes as gzip packs them, in a member for each piece.
    static std::string Gzipped(std::initializer_list<std::string_view> pieces) {
        std::string packed;
        for (const std::string_view piece : pieces) {
            z_stream stream{};
            // Adding 16 to the window bits makes zlib write a gzip header and trailer instead of
            // its own.
            constexpr int kGzipWindow = MAX_WBITS + 16;
            EXPECT_EQ(deflateInit2(&stream, Z_BEST_SPEED, Z_DEFLATED, kGzipWindow, 8, Z_DEFAULT_STRATEGY), Z_OK);
            // deflateBound gives the worst-case size, so one deflate call with Z_FINISH reaches
            // Z_STREAM_END; the unused tail is cut off afterwards.
            std::string member(deflateBound(&stream, piece.size()), '\0');
            stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(piece.data()));
            stream.avail_in = static_cast<uInt>(piece.size());
            stream.next_out = reinterpret_cast<Bytef*>(member.data());
            stream.avail_out = static_cast<uInt>(member.size());
            EXPECT_EQ(deflate(&stream, Z_FINISH), Z_STREAM_END);
            member.resize(stream.total_out);
            deflateEnd(&stream);
            packed += member;
        }
        return packed;
    }

    static std::string Repeat(std::string_view piece, int count) {
        std::string text;
        while (count-- > 0) text += piece;
        return text;
    }

    /// Documents that no parser may accept.
    static std::vector<std::string> HostileDocuments() {
        // Each level refers ten times to the one below, so e11 would expand to 10^11 copies of
        // 'ha', 200 billion bytes, from less than a kilobyte.
        std::string laughs = "<!DOCTYPE a [<!ENTITY e0 'ha'>";
        for (int level = 1; level < 12; ++level) {
            laughs +=
                "<!ENTITY e" + std::to_string(level) + " '" + Repeat("&e" + std::to_string(level - 1) + ";", 10) + "'>";
        }
        return {
            "",
            "<a><b></a>",
            "<a>cut",
            "<a>\xFF</a>",
            Repeat("<a>", 100000) + Repeat("</a>", 100000),
            laughs + "]><a>&e11;</a>",
            laughs + "]><a b='&e11;'/>",
            "<!DOCTYPE a [<!ENTITY e '" + Repeat("x", 100000) + "'>]><a b='" + Repeat("&e;", 100000) + "'/>",
        };
    }

    /// Documents that name the file "secret" as an entity or as their DTD.
    std::vector<std::string> PryingDocuments() const {
        const std::string secret = mFolder / "secret";
        return {
            "<!DOCTYPE a [<!ELEMENT a ANY><!ENTITY e SYSTEM '" + secret + "'>]><a>&e;</a>",
            "<!DOCTYPE a [<!ENTITY % e SYSTEM '" + secret + "'>%e;]><a/>",
            "<!DOCTYPE a SYSTEM '" + secret + "'><a/>",
        };
    }

    /// Whether the file "secret" is opened while `work` runs.
    template <typename Work>
    bool OpensSecret(Work work) const {
        // Written before the watch is added; otherwise this write would itself count as an
        // opening.
        Zelto::Test::WriteFile(mFolder / "secret", " ");
        const int watcher = inotify_init1(IN_NONBLOCK);
        EXPECT_GE(inotify_add_watch(watcher, (mFolder / "secret").c_str(), IN_OPEN), 0);
        work();
        // A watch on a file itself delivers events without a name, so the bare struct has room
        // enough. With no event waiting, the non-blocking read returns -1 at once and the result
        // is false.
        inotify_event event;
        const bool opened = read(watcher, &event, sizeof(event)) > 0;
        close(watcher);
        return opened;
    }

    TF_XML mXML;
    RefCountedObjPtr<TF_XML_Results> mTree = MakeRefCounted<TF_XML_Results>();
    Zelto::Test::TempFolder mFolder;
};

}  // namespace Zelto
