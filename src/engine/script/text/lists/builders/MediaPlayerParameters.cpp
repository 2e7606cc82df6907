// The parameters of the media player steps: playing a source, setting the playback state, and the options of
// playback.

#include "engine/script/StepChoices.h"
#include "engine/script/StepOptionFlags.h"
#include "engine/script/StepSlots.h"
#include "engine/script/text/lists/ParameterListFactory.h"
#include "strings/common.h"
#include "strings/import.h"
#include "strings/step_labels.h"

namespace Zelto {

namespace {

namespace Flag = StepFlag::AVPlayer;
namespace Slot = StepSlot::AVPlayer;
namespace Presentation = StepChoice::MediaPresentation;
using Importance = Declare::Importance;

// Fills the parameter list for the media player steps, appending the source, presentation, options
// and calculations in the order in which they are to stand. A playback option pairs a slot, which
// holds its value, with a flag, which says that the option was given. Playing a source and setting
// the options use the same helpers for the presentation, the position and the offsets, so a change
// in a helper reaches both steps. Setting the playback state stands apart as one plain list of
// choices.
constexpr Declare::Choice kYesNo[] = {{1, StringId::kStepYes}, {0, StringId::kStepNo}};

unistring Cleaned(ResourceId id) { return unistring(Localized(id)).CleanupString(unistring::Cleanup::kLabel); }

}  // namespace

namespace {

/// An option of playback: the list shows its default until the option's flag is set, and a reset clears the flag.
ParameterListFactory::ListPtr AppendPlaybackOption(ParameterListFactory& f, ResourceId label, int16_t slot,
                                                   uint32_t flag, int32_t byDefault,
                                                   std::span<const Declare::Choice> choices) {
    // The list starts without choices, since they arrive as a span and are added one by one below.
    // The label serves a second time as the label of the popover.
    const auto list = f.AppendValueList({.label = label,
                                         .slot = slot,
                                         .gateFlag = flag,
                                         .byDefault = byDefault,
                                         .importance = Importance::kOptional,
                                         .popover = label},
                                        {});
    for (const auto& choice : choices) ParameterListFactory::AddChoice(*list, choice.value, Localized(choice.text));
    // Gate and reset must name the same flag: with another one here, a reset would leave the
    // option set.
    f.ResetByFlag(*list, flag);
    return list;
}

/// A media source shows in a field or at a URL only full screen, or as sound alone.
void AppendPresentationList(ParameterListFactory& f, bool embeddable) {
    // Comes before the list is made, so that what the step updates is in place by the time the
    // list is built on its slot.
    f.Step().UpdateAVPlayerPresentationPos(f.List());
    std::vector<Declare::Choice> choices;
    // The order of the pushes is the order of the choices. An embeddable source gets five, from
    // starting full screen to audio only; any other gets two, full screen only and audio only.
    if (embeddable) choices.push_back({Presentation::kStartFullScreen, StringId::kStepStartFullScreen});
    choices.push_back({Presentation::kFullScreenOnly, StringId::kStepFullScreenOnly});
    if (embeddable) {
        choices.push_back({Presentation::kStartEmbedded, StringId::kStepStartEmbedded});
        choices.push_back({Presentation::kEmbeddedOnly, StringId::kStepEmbeddedOnly});
    }
    choices.push_back({Presentation::kAudioOnly, StringId::kStepAudioOnly});
    // The default has to be among the choices. Starting full screen is offered to embeddable
    // sources alone, so the others default to full screen only.
    AppendPlaybackOption(f, StringId::kStepPresentation, Slot::kPresentation, Flag::kPresentation,
                         embeddable ? Presentation::kStartFullScreen : Presentation::kFullScreenOnly, choices);
}

// Three numeric calculations, each behind a checkbox with its own flag and slot. The two offsets
// pass different dialog arguments, 2 and 3, while the position leaves its argument unset.
void AppendPlaybackRange(ParameterListFactory& f) {
    f.AppendCalcDialog_withCheckbox({.label = StringId::kStepPlaybackPosition,
                                     .flag = Flag::kPosition,
                                     .slot = Slot::kPosition,
                                     .type = DBDataType::kNumber});
    f.AppendCalcDialog_withCheckbox({.label = StringId::kStepStartOffset,
                                     .flag = Flag::kStartOffset,
                                     .slot = Slot::kStartOffset,
                                     .type = DBDataType::kNumber,
                                     .argument = 2})
        ->SetPopoverValue(StringId::kStepSpecifyOptions);
    f.AppendCalcDialog_withCheckbox({.label = StringId::kStepEndOffset,
                                     .flag = Flag::kEndOffset,
                                     .slot = Slot::kEndOffset,
                                     .type = DBDataType::kNumber,
                                     .argument = 3})
        ->SetPopoverValue(StringId::kStepSpecifyTarget);
}

}  // namespace

// The switch gathers only a heading, a value and a problem, so that one place below builds the
// line for whichever source is chosen. The options then follow, and their choices depend on that
// source too.
void ParameterListFactory::AppendAVPlayerPlay() {
    namespace Source = StepChoice::MediaSource;
    // A selection that is none of the three sources leaves the heading empty, and no source line
    // is appended.
    const int16_t source = Selection();
    unistring head;
    unistring value;
    // Only the field case fills this in; for an object or a URL the line is given an empty error.
    Error fieldError;
    switch (source) {
        case Source::kObject:
            head = RemoveTrailingColonForLabel(StringId::kStepObjectName);
            value = CalcText(Slot::kObjectName);
            // The object's name is optional: while its calculation is empty, the line names the
            // active object instead.
            if (value.empty()) value = Cleaned(StringId::kStepActiveObject);
            break;
        case Source::kField:
            head = Localized(StringId::kStepMediaField);
            // The name goes into the value and the error is kept aside, because the line that will
            // carry it does not exist yet.
            fieldError = mStep->AppendFieldName(*mList, value);
            if (value.empty()) value = Cleaned(StringId::kMissingItem);
            break;
        case Source::kURL:
            head = Localized(StringId::kStepMediaURL);
            value = CalcText(Slot::kURL);
            break;
        default: break;
    }
    if (!head.empty()) {
        // The heading "Media" and the value "Intro" would make "Media : Intro". AppendLabel may
        // give no line back, hence the test before the problem is set.
        if (const auto line = AppendLabel(head.CleanupString(unistring::Cleanup::kLabel) + u" : " + value)) {
            line->SetProblem(fieldError);
        }
    }
    if (source == Source::kObject) AppendRepetitionLabel(false);

    // The source is chosen in the step's dialog; the list only carries it.
    const auto sources =
        std::make_shared<ListParameter>(RemoveTrailingColonForLabel(StringId::kSourcePrompt), 0, Importance::kOptional);
    sources->Init(mList, mStep);
    sources->SetUsesStepValue();
    sources->Hide();
    AppendParameter(sources);

    // Only an object can be embedded, so a field, a URL or an unknown selection gets the short
    // list of presentations.
    AppendPresentationList(*this, source == Source::kObject);
    // The default 0 is the "no" of kYesNo: until the flag is set, interaction counts as not
    // disabled.
    AppendPlaybackOption(*this, StringId::kStepDisableInteraction, Slot::kDisableInteraction, Flag::kDisableInteraction,
                         0, kYesNo);
    AppendPlaybackOption(*this, StringId::kStepHideControls, Slot::kHideControls, Flag::kHideControls, 0, kYesNo);
    AppendPlaybackRange(*this);
}

void ParameterListFactory::AppendPausedPlayingStoppedList() {
    namespace Playback = StepChoice::Playback;
    AppendChoiceList({}, Playback::kStopped,
                     {{Playback::kStopped, StringId::kStepPlaybackStopped},
                      {Playback::kPaused, StringId::kStepPlaybackPaused},
                      {Playback::kPlaying, StringId::kStepPlaybackPlaying}});
}

// No source is known here, so the presentation list is the full one with all five choices. The
// options for external controls, background, volume, zoom and sequence belong to this step alone.
void ParameterListFactory::AppendAVPlayerSetOptions() {
    namespace Zoom = StepChoice::MediaZoom;
    namespace Sequence = StepChoice::MediaSequence;
    AppendPresentationList(*this, true);
    AppendPlaybackOption(*this, StringId::kStepDisableInteraction, Slot::kDisableInteraction, Flag::kDisableInteraction,
                         0, kYesNo);
    AppendPlaybackOption(*this, StringId::kStepHideControls, Slot::kHideControls, Flag::kHideControls, 0, kYesNo);
    AppendPlaybackOption(*this, StringId::kStepDisableExternalControls, Slot::kDisableExternalControls,
                         Flag::kDisableExternalControls, 0, kYesNo);
    AppendPlaybackOption(*this, StringId::kStepPauseInBackground, Slot::kPauseInBackground, Flag::kPauseInBackground, 0,
                         kYesNo);
    AppendPlaybackRange(*this);
    AppendCalcDialog_withCheckbox(
        {.label = StringId::kStepVolume, .flag = Flag::kVolume, .slot = Slot::kVolume, .type = DBDataType::kNumber});
    // The array has to last only for the call below, which turns each entry into a choice of the
    // list before it returns.
    constexpr Declare::Choice kZooms[] = {
        {Zoom::kFit, StringId::kStepMediaFit},           {Zoom::kFill, StringId::kStepMediaFill},
        {Zoom::kStretch, StringId::kStepMediaStretch},   {Zoom::kFitOnly, StringId::kStepMediaFitOnly},
        {Zoom::kFillOnly, StringId::kStepMediaFillOnly}, {Zoom::kStretchOnly, StringId::kStepMediaStretchOnly},
    };
    AppendPlaybackOption(*this, StringId::kStepMediaZoom, Slot::kZoom, Flag::kZoom, Zoom::kFit, kZooms);
    constexpr Declare::Choice kSequences[] = {
        {Sequence::kNone, StringId::kStepSequenceNone},
        {Sequence::kNext, StringId::kStepSequenceNext},
        {Sequence::kPrevious, StringId::kStepSequencePrevious},
    };
    AppendPlaybackOption(*this, StringId::kStepSequence, Slot::kSequence, Flag::kSequence, Sequence::kNone, kSequences);
}

}  // namespace Zelto
