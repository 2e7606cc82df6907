/*
 * Runs a row of parameter entries for a script step, in either direction, by sending each entry to
 * the serialize or deserialize method that its kind selects. RunEntries decides the order and
 * which entries take part; RunEntry handles one entry against the step's shared node, mNode.
 * Writing walks the row from its end and may skip entries, while reading walks it from the start
 * and skips none. The two directions of a kind sit side by side, so a change to one can be checked
 * against the other.
 */
#include "datacore/schema/DBFieldSpec.h"
#include "engine/script/ScriptStep.h"
#include "engine/xml/transfer/steps/ScriptStepXML.h"
#include "engine/xml/transfer/steps/StepParameterTable.h"

namespace Zelto {

void ScriptStepXML::RunEntries(const StepParameterEntry* entries, size_t count, bool serialize) {
    if (serialize) {
        // Each writer puts its element first, so writing the row backwards leaves the document in the row's order.
        for (size_t i = count; i-- > 0;) {
            // The index is tested before it is lowered, so a count of 3 visits 2, 1, 0 and a count
            // of 0 visits nothing, without the unsigned value wrapping inside the loop.
            const StepParameterEntry& entry = entries[i];
            // A read-only entry still takes part in reading, so its parameter is accepted from a
            // document but not written by this row.
            if (entry.use == StepParameterUse::kReadOnly) continue;
            if (entry.use == StepParameterUse::kWrittenWhenFlag && !mStep.Has(entry.condition)) continue;
            RunEntry(entry, true);
        }
        return;
    }
    // Neither the use nor the condition of an entry is consulted here: a parameter written only
    // under a flag is looked for whether or not the step has that flag yet.
    for (size_t i = 0; i < count; ++i) RunEntry(entries[i], false);
}

void ScriptStepXML::RunEntry(const StepParameterEntry& entry, bool serialize) {
    using enum StepParameterKind;
    Node* node = mNode;
    switch (entry.kind) {
        // Writers return a node and readers return nothing, and both arms of a conditional
        // expression must agree in type, hence the cast to void on the writer's arm throughout
        // this switch.
        case kPerformScript: serialize ? (void)SerializePerformScript(node) : DeserializePerformScript(node); break;
        case kScriptParameter:
            serialize ? (void)SerializePerformScriptParameter(node) : DeserializePerformScriptParameter(node);
            break;
        case kWebScriptParameter:
            serialize ? (void)SerializePerformWebScriptParameter(node) : DeserializePerformWebScriptParameter(node);
            break;
        case kLayoutReference:
            serialize ? (void)SerializeLayoutReference(node) : DeserializeLayoutReference(node);
            break;
        case kTransitionAnimation:
            serialize ? (void)SerializeTransitionAnimation(node) : DeserializeTransitionAnimation(node);
            break;
        case kBoolean:
            serialize ? (void)SerializeBoolean(node, entry.label, entry.mask)
                      : DeserializeBoolean(node, entry.label, entry.mask);
            break;
        case kField: serialize ? (void)SerializeSpecifyField(node) : DeserializeSpecifyField(node); break;
        case kTarget:
            // An empty field spec goes to the writer here; the entry's index is the slot for both
            // directions. Compare kOwnTarget, which takes the field from the step.
            serialize ? (void)SerializeSpecifyTarget(node, DBFieldSpec(), entry.index)
                      : DeserializeSpecifyTarget(node, 0, entry.index);
            break;
        case kOwnTarget:
            if (serialize) {
                // The step's field at position 0 picks the slot: a variable uses
                // kTargetVariableSlot, any other field uses 0. The reader can't know the sort of
                // target beforehand, so it is given the variable slot in either case.
                const DBFieldSpec field = mStep.GetFieldSpec(mList, 0);
                SerializeSpecifyTarget(node, field,
                                       ScriptStep::IsVariable(field) ? ScriptStep::kTargetVariableSlot : 0);
            } else {
                DeserializeSpecifyTarget(node, 0, ScriptStep::kTargetVariableSlot);
            }
            break;
        case kCalculation:
            // The data type matters only for writing. This reader returns a value too, so both
            // arms need the cast.
            serialize ? (void)SerializeCalculation(node, entry.type, entry.index, unistring(entry.name))
                      : (void)DeserializeCalculation(node, entry.index, unistring(entry.name));
            break;
        case kText:
            serialize ? (void)SerializeText(node, entry.flag, unistring(entry.name), entry.index)
                      : DeserializeText(node, unistring(entry.name), entry.index);
            break;
        case kFileNames:
            serialize ? (void)SerializeFileNames(node, entry.index) : DeserializeFileNames(node, entry.index);
            break;
        case kList: serialize ? (void)SerializeList(node) : DeserializeList(node); break;
        case kRestore: serialize ? (void)SerializeRestore(node) : DeserializeRestore(node); break;
        case kSort: serialize ? (void)SerializeSpecifySort(node) : DeserializeSpecifySort(node); break;
        case kPageSetup: serialize ? (void)SerializePageSetup(node, entry.flag) : DeserializePageSetup(node); break;
        case kPrint: serialize ? (void)SerializePrint(node) : DeserializePrint(node); break;
        case kInsertFileOptions:
            serialize ? (void)SerializeInsertFileOptions(node) : DeserializeInsertFileOptions(node);
            break;
        case kGoToRecord: serialize ? (void)SerializeGoToRecord(node) : DeserializeGoToRecord(node); break;
        case kGoToPortalRow: serialize ? (void)SerializeGoToPortalRow(node) : DeserializeGoToPortalRow(node); break;
        case kGoToObject: serialize ? (void)SerializeGoToObject(node) : DeserializeGoToObject(node); break;
        case kSetVariable: serialize ? (void)SerializeSetVariable(node) : DeserializeSetVariable(node); break;
        case kSendMail: serialize ? (void)SerializeSendMail(node) : DeserializeSendMail(node); break;
        case kGoToRelatedRecord:
            serialize ? (void)SerializeGoToRelatedRecord(node) : DeserializeGoToRelatedRecord(node);
            break;
        case kURL: serialize ? (void)SerializeURL(node) : DeserializeURL(node); break;
        case kSetSelection: serialize ? (void)SerializeSetSelection(node) : DeserializeSetSelection(node); break;
        case kWindowOptions: serialize ? (void)SerializeWindowOptions(node) : DeserializeWindowOptions(node); break;
        case kNewWindow:
            if (serialize) {
                // The footer's "WindowReference" takes the window options and the header too.
                Node* window = SerializeNewWindowFooter(node);
                // Without a footer element the options and header go straight into the step's
                // node. The writing order, footer, options, header, is the reverse of the reading
                // order below.
                if (!window) window = node;
                SerializeWindowOptions(window);
                SerializeNewWindowHeader(window);
            } else {
                DeserializeNewWindowHeader(node);
                DeserializeWindowOptions(node);
                DeserializeNewWindowFooter(node);
            }
            break;
        case kPersistentData:
            serialize ? (void)SerializeSetPersistentData(node) : DeserializeSetPersistentData(node);
            break;
        default:
            // Kinds of the newer form only; its dispatcher handles them.
            break;
    }
}

}  // namespace Zelto
