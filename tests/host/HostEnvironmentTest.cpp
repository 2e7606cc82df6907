/*
 * A HostEnvironment sets up process-wide transfer services: while it lives,
 * ObjectTransferServicesBase hands out a clipboard, and both service classes hand out one XML
 * support and one source string. Its destruction takes the pointers back to null.
 */
#include "basekit/text/Text.h"
#include "engine/xml/transfer/DataServicesBase.h"
#include "engine/xml/transfer/ObjectTransferClipboardInterface.h"
#include "engine/xml/transfer/ObjectTransferServicesBase.h"
#include "host/HostEnvironment.h"

#include <gtest/gtest.h>

namespace Zelto {
namespace {

TEST(HostEnvironmentTest, CopiesAndPastesGoThroughAClipboardInMemoryWhileItLives) {
    {
        HostEnvironment environment;
        ObjectTransferClipboardInterface* clipboard = ObjectTransferServicesBase::GetClipboard();
        ASSERT_NE(clipboard, nullptr);
        EXPECT_NE(ObjectTransferServicesBase::GetXMLSupport(), nullptr);
        EXPECT_EQ(DataServicesBase::GetXMLSupport(), ObjectTransferServicesBase::GetXMLSupport());
        EXPECT_TRUE(ObjectTransferServicesBase::GetSource().starts_with(u"Tessaform "));
        EXPECT_EQ(DataServicesBase::GetSource(), ObjectTransferServicesBase::GetSource());

        Text pasted;
        // A clipboard that nothing was put on answers false; the text put next comes back
        // unchanged.
        EXPECT_FALSE(clipboard->Get(pasted));
        clipboard->Put(Text(u"<TFObjectTransfer/>"));
        ASSERT_TRUE(clipboard->Get(pasted));
        EXPECT_EQ(pasted.GetString(), u"<TFObjectTransfer/>");
    }
    // The environment has gone with the inner block, so whoever asks for a service from here on
    // must be ready for null.
    EXPECT_EQ(ObjectTransferServicesBase::GetClipboard(), nullptr);
    EXPECT_EQ(ObjectTransferServicesBase::GetXMLSupport(), nullptr);
    EXPECT_EQ(DataServicesBase::GetXMLSupport(), nullptr);
}

}  // namespace
}  // namespace Zelto
