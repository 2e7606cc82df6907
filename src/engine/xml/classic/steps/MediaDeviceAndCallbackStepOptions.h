#pragma once

#include "basekit/text/unistring.h"
#include "engine/foundation/xml/TF_XML_Result.h"

namespace Zelto {

class XMLIScriptStep;
class XMLScriptStep;

/// The name of a screen orientation by its number, from 0 "Portrait" to 3 "Landscape Right"; empty for any other.
unistring ValueToAVPlayerOrientationString(unsigned int value);

/// The options of the media player, region monitor, local notification, NFC and Core ML steps, and the callback
/// scripts of Perform Script on Server with Callback and Execute URL.
struct MediaDeviceAndCallbackStepOptions {
    /// The parts of the media player's options, by the element that carries each.
    enum AVPlayerPart : int {
        kSource = 0,
        kRepetition = 1,
        kPresentation = 2,
        kPlaybackPosition = 3,
        kStartOffset = 4,
        kEndOffset = 5,
        kHideControls = 6,
        kDisableInteraction = 7,
        kDisableExternalControls = 8,
        kPauseInBackground = 9,
        kSequence = 10,
        kVolume = 11,
        kZoom = 12,
    };

    static TF_XML_Result* GenerateAVPlayerOptions(XMLScriptStep& writer, TF_XML_Result* step);
    static TF_XML_Result* GenerateInstallMonitorOptions(XMLScriptStep& writer, TF_XML_Result* step);
    static TF_XML_Result* GenerateLocalNotificationOptions(XMLScriptStep& writer, TF_XML_Result* step);
    static TF_XML_Result* GenerateNFCOptions(XMLScriptStep& writer, TF_XML_Result* step);
    static TF_XML_Result* GenerateConfigureCoreMLModel(XMLScriptStep& writer, TF_XML_Result* step);
    /// `openReferencedFile` is that of the whole write.
    static TF_XML_Result* GeneratePSOSWithCallbackScript(XMLScriptStep& writer, TF_XML_Result* step,
                                                         bool openReferencedFile);
    /// "CallbackScript", which holds the callback's data source and script.
    static TF_XML_Result* GenerateExecuteUrlWithCallbackScript(XMLScriptStep& writer, TF_XML_Result* step);

    static void GetAvPlayerOptions(XMLIScriptStep& reader, const TF_XML_Result* element, AVPlayerPart part);
    static void GetMonitorOptions(XMLIScriptStep& reader, const TF_XML_Result* element);
    static void GetLocalNotificationOptions(XMLIScriptStep& reader, const TF_XML_Result* element);
    static void GetNFCOptions(XMLIScriptStep& reader, const TF_XML_Result* element);
    static void GetConfigureCoreMLOptions(XMLIScriptStep& reader, const TF_XML_Result* element);
    static void GetPSOSwithCallbackCallbackScript(XMLIScriptStep& reader, const TF_XML_Result* element);
    /// Reads the data source and the "Script" or "ScriptReference" inside the wrapper as they are read under "Step",
    /// with no report for the wrapper itself.
    static void GetExecuteUrlwithCallbackCallbackScript(XMLIScriptStep& reader, const TF_XML_Result* element);
};

}  // namespace Zelto
