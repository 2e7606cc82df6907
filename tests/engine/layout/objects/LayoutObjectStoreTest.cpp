/*
 * Exercises the store that owns a layout's objects: reading and writing its protobuf record,
 * nesting, ordering, selection, naming, recovery and change notices. Most checks go through the
 * record, which is put into a scratch tree, loaded, outlined as nested kinds and saved again.
 * Damaged records are a main theme, because the store has to keep what is usable and stay walkable
 * whatever the bytes say. Objects are looked up again by key or through the root after a load,
 * while the root itself is used across loads.
 */
#include <google/protobuf/text_format.h>

#include "ObjectFixture.h"
#include "datacore/file/RecoverInfo.h"
#include "datacore/resource/DBLogger.h"
#include "datacore/store/HBCharIStream.h"
#include "datacore/store/HBCharOStream.h"
#include "engine/Zelto/TFLayout/ProtoBuf/LayoutObject.pb.h"
#include "engine/layout/objects/LayoutObjectUniqueName.h"
#include "engine/layout/objects/traversal/LayoutObjectVisitors.h"
#include "support/datacore/NoteCatalog.h"

namespace Zelto::Test {
namespace {

using Record = TFLayoutPB::LayoutObjectStore;

Record Parse(const std::string& text) {
    Record record;
    // A fatal assertion needs a function that returns void, so a bad text is reported here and the
    // test goes on with what was parsed.
    EXPECT_TRUE(google::protobuf::TextFormat::ParseFromString(text, &record)) << text;
    return record;
}

struct Listener : NotificationObserver {
    void Update(NotificationSubject* subject, void*) override {
        // The cast holds as long as the listener is registered with a store's change subject and
        // nothing else.
        heard.push_back(static_cast<ObjectChangeSubject*>(subject)->GetOperation());
    }
    std::vector<ObjectChangeSubject::Operation> heard;
};

/// A store that belongs to no layout, with its record in a scratch tree.
class LayoutObjectStoreTest : public testing::Test {
protected:
    // Nothing is stored under the key yet, so each test starts from an empty store.
    LayoutObjectStoreTest() { store.Load(scratch, KList); }

    void LoadBytes(const std::string& bytes) {
        // The old objects are dropped first, so that the load reads the new bytes afresh.
        store.Unload();
        scratch.Put(KList, BlobProxy(bytes));
        store.Load(scratch, KList);
    }
    void Load(const Record& record) { LoadBytes(record.SerializeAsString()); }
    Record Save() {
        Record record;
        EXPECT_EQ(store.Save(scratch, KList), Error::kNone);
        EXPECT_TRUE(HBCharIStream(scratch, KList).ReadMessage(record));
        return record;
    }
    LayoutObject* Get(uint64_t serial) const { return store.Get(HBAbstractKey(serial)); }

    TempDatabase db;
    // Each of these is built from the one before it, so their order matters.
    NoteCatalog notes{db.File()};
    DBCatalogMember note{notes, notes.Add(u"Note")};
    LayoutObjectStore store{note};
    ContainerLayoutObject& root = store.GetRoot();
    HBTempPosition scratch;
};

TEST_F(LayoutObjectStoreTest, LoadsWhatIsSoundOfADamagedRecord) {
    const struct {
        const char* record;
        const char* outline;
        size_t count;
    } cases[] = {
        {"rootChildKey: [1, 9, 2] objectDef {type: 2 key: 1} objectDef {type: 257 key: 2}", "Text Field", 2},
        {"rootChildKey: 1 objectDef {type: 2 key: 1} objectDef {type: 7 key: 1} objectDef {type: 7}", "Text", 1},
        {"rootChildKey: 1 objectDef {type: 8 key: 1 childkey: [1, 5]}", "Group", 1},
        {"rootChildKey: 1 objectDef {type: 8 key: 1 childkey: 2} objectDef {type: 8 key: 2 childkey: 1}",
         "Group(Group)", 2},
        {"objectDef {type: 8 key: 1 childkey: 2} objectDef {type: 8 key: 2 childkey: 1}", "", 2},
        {"rootChildKey: [1, 2, 3] objectDef {type: 8 key: 1 childkey: 3} objectDef {type: 9 key: 2 childkey: 3} "
         "objectDef {type: 2 key: 3 childkey: 1}",
         "Group Portal(Text)", 3},
        {"rootChildKey: 1 objectDef {type: 11 key: 1 childkey: 2} objectDef {type: 1 key: 2}", "Tab", 2},
        {"rootChildKey: [1, 2] objectDef {type: 1 key: 1 version: 2} objectDef {type: 2 key: 2 version: 2}",
         "Field NoType", 2},
        {"rootChildKey: 1 objectDef {type: 5 key: 1 shapeObj {type: 9}}", "Rect", 1},
    };
    // Links to absent keys, a repeated key and an object without a key are dropped, and the first
    // holder of a key stays. The type is read from its low byte, so 257 counts as 1, a field. A
    // cycle is cut where it would close. An object claimed by several containers ends up in one of
    // them.
    for (const auto& [record, outline, count] : cases) {
        Load(Parse(record));
        EXPECT_EQ(Outline(root), outline) << record;
        // Objects that no container holds still count and are written back: two groups that hold
        // each other leave an empty outline but a count of 2.
        EXPECT_EQ(store.GetObjectCount(), count) << record;
        EXPECT_EQ(static_cast<size_t>(Save().objectdef_size()), count) << record;
    }
}

TEST_F(LayoutObjectStoreTest, SurvivesEveryCutAndEveryChangedByte) {
    // The sample has a popover whose button sits in a tab panel elsewhere, so damage can hit plain
    // nesting as well as the links between the two.
    const std::string bytes = Parse(R"(rootChildKey: [1, 4]
        objectDef {type: 11 key: 1 childkey: 2 tabObj {defaultPanelKey: 2}}
        objectDef {type: 12 key: 2 childkey: 3 bounds {right: 5}}
        objectDef {type: 14 key: 3 popoverButtonObj {popoverKey: 4}}
        objectDef {type: 15 key: 4 childkey: 5 popoverObj {buttonKey: 3}}
        objectDef {type: 10 key: 5 buttonObj {scriptStep {id: 1 reserved: "more than fourteen bytes"}}})")
                                  .SerializeAsString();
    LoadBytes(bytes);
    ASSERT_EQ(Outline(root), "Tab(TabPanel(PopoverButton)) Popover(Button)");

    const auto exercise = [&](const std::string& damaged) {
        LoadBytes(damaged);
        EXPECT_TRUE(store.IsLoaded());
        // The checks hold for whatever survives. Walking the tree must come to an end, no object
        // may own itself as its portal, and without a layout all objects count as off it.
        for (const LayoutObject* object : root.GetPreorderList()) {
            EXPECT_NE(object->GetOwningPortal(), object);
            EXPECT_TRUE(object->IsOffLayout());
        }
        EXPECT_LE(root.GetCanonicalFilteredList(TypeLayoutObjectVisitor{Type::kField}).size(), 1u);
    };
    for (size_t at = 0; at < bytes.size(); ++at) {
        exercise(bytes.substr(0, at));
        // The values cover small numbers, some kinds of objects and, with -1, a byte of all ones,
        // which in protobuf says that a number continues.
        for (const char value : {0, 1, 3, 4, 9, 15, -1}) exercise(std::string(bytes).replace(at, 1, 1, value));
    }
}

TEST_F(LayoutObjectStoreTest, CutsNestingThatWouldOverflowTheStack) {
    constexpr uint64_t kCount = 20000;
    for (const bool insideOut : {false, true}) {
        Record record;
        record.add_rootchildkey(1);
        for (uint64_t index = 1; index <= kCount; ++index) {
            TFLayoutPB::LayoutObject& group = *record.add_objectdef();
            group.set_type(8);
            // Each group names the next higher key as its child. Inside out, the deepest group
            // comes first in the record, so a depth limit that only looks at parents already
            // attached would miss the chain.
            group.set_key(insideOut ? kCount + 1 - index : index);
            group.add_childkey(group.key() + 1);
        }
        Load(record);
        EXPECT_EQ(root.GetPreorderList().size(), ContainerLayoutObject::kMaxNestingDepth);
        // Groups beyond the limit are cut from the tree but stay in the store, so saving does not
        // lose them.
        EXPECT_EQ(store.GetObjectCount(), kCount);
    }
}

TEST_F(LayoutObjectStoreTest, AButtonThatLeadsBackToItsPopoverIsMissing) {
    // Popover 1 names itself, 2 names a button inside itself, and 4 and 6 name buttons inside each
    // other. Following these links upwards would never end.
    Load(Parse(R"(rootChildKey: [1, 2, 4, 6, 8, 9]
        objectDef {type: 15 key: 1 popoverObj {buttonKey: 1}}
        objectDef {type: 15 key: 2 childkey: 3 popoverObj {buttonKey: 3}}
        objectDef {type: 14 key: 3 popoverButtonObj {popoverKey: 2}}
        objectDef {type: 15 key: 4 childkey: 5 popoverObj {buttonKey: 7}}
        objectDef {type: 14 key: 5 popoverButtonObj {popoverKey: 6}}
        objectDef {type: 15 key: 6 childkey: 7 popoverObj {buttonKey: 5}}
        objectDef {type: 14 key: 7 popoverButtonObj {popoverKey: 4}}
        objectDef {type: 14 key: 8 popoverButtonObj {popoverKey: 4}}
        objectDef {type: 15 key: 9 popoverObj {buttonKey: 8}})"));
    for (const uint64_t popover : {1, 2, 4, 6}) {
        EXPECT_EQ(Get(popover)->As<PopoverLayoutObject>()->GetButtonObject(), nullptr) << popover;
        EXPECT_EQ(Get(popover)->GetOwningPortal(), nullptr);
    }
    // The popover's own key decides: button 8 points to popover 4, yet popover 9 gets it as its
    // button because nothing leads back.
    EXPECT_EQ(Get(9)->As<PopoverLayoutObject>()->GetButtonObject(), Get(8));
    EXPECT_EQ(Kinds(root.GetCanonicalFilteredList(TypeLayoutObjectVisitor{Type::kField})), "");
    // Copying a button also copies its popover, and here that popover contains the button. The
    // copy has to stop after one round.
    EXPECT_EQ(Outline(*Get(3)->Clone(&store)->As<PopoverButtonLayoutObject>()->GetPopoverObject()), "PopoverButton");
}

TEST_F(LayoutObjectStoreTest, KeepsUnknownKindsNewerVersionsAndUnknownFields) {
    AddObject(root, Type::kOval, {1, 2, 3, 4})->SetRotation(900);
    // The style text is taken from a really saved object, so that the comparison below covers
    // local styles that the store can parse.
    const std::string style = Save().objectdef(0).style().localstyles().DebugString();
    const std::string common = " flags: 7 bounds {top: 1 left: 2 bottom: 3 right: 4} style {localStyles {" + style +
                               "} customStyleName: 'a' objectTypeId: 4000}";
    Record record = Parse("rootChildKey: [1, 3] objectDef {type: 25 key: 1 childkey: 2 rotation: 5" + common +
                          "} objectDef {type: 1 key: 2 version: 3 fieldObj {displayType: 40}" + common +
                          "} objectDef {type: 11 key: 3 childkey: 4 tabObj {}} objectDef {type: 12 key: 4 version: 2" +
                          common + "}");
    for (TFLayoutPB::LayoutObject& object : *record.mutable_objectdef()) {
        // Field numbers that the schema does not know stand for data added by a newer version.
        object.mutable_unknown_fields()->AddVarint(900, 42);
    }
    record.mutable_objectdef(2)->mutable_tabobj()->mutable_unknown_fields()->AddLengthDelimited(77, "new");

    Load(record);
    EXPECT_EQ(Outline(root), "NoType(NoType) Tab(NoType)");
    // A second round trip shows that nothing is lost on the way in or out, even when repeated.
    Load(Save());
    const Record saved = Save();
    // These three are of an unknown kind or a newer version, so they are carried as they came. The
    // tab control at index 2 is understood and written anew, which is why just its child and its
    // unknown fields are compared.
    for (const int index : {0, 1, 3}) {
        EXPECT_EQ(saved.objectdef(index).DebugString(), record.objectdef(index).DebugString());
    }
    EXPECT_EQ(saved.objectdef(2).childkey(0), 4u);
    EXPECT_EQ(saved.objectdef(2).unknown_fields().field_count(), 1);
    ASSERT_EQ(saved.objectdef(2).tabobj().unknown_fields().field_count(), 1);
    EXPECT_EQ(saved.objectdef(2).tabobj().unknown_fields().field(0).length_delimited(), "new");
}

TEST_F(LayoutObjectStoreTest, ReadsOlderAndAbsentFields) {
    Load(Parse(R"(objectDef {type: 9 key: 1 portalObj {oldNumRows: 4} flags: 0x700000002
                             bounds {left: 10.0000004 right: 20.0000006}}
                  objectDef {type: 1 key: 2 fieldObj {displayType: 9 inputMode: 129}}
                  objectDef {type: 11 key: 3 tabObj {tabWidth: 4294967295 tabStyle: 1}})"));
    const auto& portal = *Get(1)->As<PortalLayoutObject>();
    // A record with only the older row field still yields its row count, and the save below no
    // longer writes that field.
    EXPECT_EQ(portal.GetRawRowCount(), 4);
    EXPECT_EQ(portal.GetScrollbarStyle(), 1);
    // The flags keep their low 32 bits: 0x700000002 becomes 2.
    EXPECT_EQ(portal.GetFlags(), ObjectFlag::kLocked);
    // The edges are rounded to six decimals before the width is taken, which gives 20.000001 - 10.
    // Subtracting first would give 10.0000002, which rounds to 10.
    EXPECT_EQ(portal.GetBounds(), CoordRect(10, 0, 10.000001, 0));
    const auto& field = *Get(2)->As<FieldLayoutObject>();
    // A display type out of range behaves as an edit box, but the 9 is kept and written back, so a
    // save does not destroy it.
    EXPECT_EQ(field.GetDisplayType(), FieldDisplayType::kEditBox);
    EXPECT_EQ(field.GetInputMode(), 0);
    EXPECT_EQ(field.GetKeyboardType(), 0);
    // All 32 bits set read as -1.
    EXPECT_EQ(Get(3)->As<TabLayoutObject>()->GetTabWidthModifier(), -1);

    const Record saved = Save();
    EXPECT_FALSE(saved.objectdef(0).portalobj().has_oldnumrows());
    EXPECT_EQ(saved.objectdef(1).fieldobj().displaytype(), 9u);
    EXPECT_FALSE(saved.objectdef(2).tabobj().has_tabstyle());
}

TEST_F(LayoutObjectStoreTest, TellsObserversOnceOfALoadAndOfEachChange) {
    using enum ObjectChangeSubject::Operation;
    Listener listener;
    store.GetChangeSubject().Register(&listener);
    LoadBytes("\xFF\xFF");
    Load(Parse("rootChildKey: 1 objectDef {type: 2 key: 1}"));
    LayoutObject& oval = *AddObject(root, Type::kOval);
    EXPECT_NE(oval.GetKey(), Get(1)->GetKey());
    oval.SetObjectName(u"Dot");
    // The key is noted now because the object is gone after the deletion.
    const HBAbstractKey key = oval.GetKey();
    store.Reorder(oval, oval, true);
    oval.Delete();
    // Two loads bring a single notice, and reordering an object relative to itself brings none.
    EXPECT_EQ(listener.heard, (std::vector{kAllObjectsChanged, kObjectAdded, kObjectChanged, kObjectRemoved}));
    // The name is stored apart from the record under the object's key, so deleting has to clear it
    // too.
    EXPECT_FALSE(store.GetDataPos().Exists(key));
}

TEST_F(LayoutObjectStoreTest, ContainersRefuseCyclesAndKindsThatDoNotFit) {
    auto& outer = Place<GroupLayoutObject>(root);
    auto& portal = Place<PortalLayoutObject>(outer);
    auto& inner = Place<GroupLayoutObject>(portal);
    auto& bar = Place<SegmentedBarLayoutObject>(root);
    auto& withTab = Place<GroupLayoutObject>(root);
    auto& tab = Place<TabLayoutObject>(withTab);
    EXPECT_FALSE(inner.Add(&inner));
    EXPECT_FALSE(inner.Insert(&outer, 0));
    EXPECT_FALSE(inner.Add(&root));
    EXPECT_FALSE(portal.Add(&tab));
    EXPECT_FALSE(bar.Add(&inner));
    EXPECT_FALSE(tab.Add(&bar));
    // A refused object stays in its old place, so the outline is unchanged after six failed
    // attempts.
    EXPECT_EQ(Outline(root), "Group(Portal(Group)) SegmentedBar Group(Tab)");

    // The whole subtree counts: the group would fit into a portal, but the tab control inside it
    // would not.
    EXPECT_FALSE(portal.CanAcceptAsChild(withTab));
    EXPECT_TRUE(portal.CanAcceptAsChild(bar));
    EXPECT_FALSE(inner.CanAcceptAsChild(outer));
    EXPECT_TRUE(withTab.CanAcceptAsChild(outer));
}

TEST_F(LayoutObjectStoreTest, WalksInPreorderAndCanonically) {
    auto& group = Place<GroupLayoutObject>(root);
    AddObject(group, Type::kField);
    AddObject(group, Type::kText);
    auto& popover = Place<PopoverLayoutObject>(root);
    AddObject(popover, Type::kOval);
    auto& tab = Place<TabLayoutObject>(root);
    AddObject(*tab.CreatePanel(), Type::kLine);
    AddObject(*tab.CreatePanel(), Type::kRect);
    Place<PopoverButtonLayoutObject>(root).LinkPopover(popover);

    // In canonical order a popover is reached through its button and not at its own place, so it
    // is absent here and its oval comes last below.
    EXPECT_EQ(Kinds(root.GetCanonicalList()), "Group Tab PopoverButton");
    EXPECT_EQ(Kinds(root.GetCanonicalFilteredList(TypeLayoutObjectVisitor{Type::kOval, Type::kRect, Type::kText})),
              "Text Rect Oval");
    TypeLayoutObjectVisitor first{Type::kGroup, Type::kField};
    // Excluding turns the listed kinds into those to skip, so the group and the field are passed
    // over and the walk stops at the text.
    first.mExcludeTypes = first.mStopAtFirst = true;
    EXPECT_EQ(Kinds(root.GetPreorderFilteredList(first)), "Text");
    group.SetFlag(ObjectFlag::kDeleted, true);
    // A deleted group hides its members too, and of the two panels just the active one is entered,
    // so the rectangle is missing.
    EXPECT_EQ(Kinds(root.GetPreorderFilteredList(ActivePanelLayoutObjectVisitor())),
              "Popover Oval Tab TabPanel Line PopoverButton");
    store.PurgeDeleted(false);
    // Eleven objects less the group and its two members leave 8.
    EXPECT_EQ(store.GetObjectCount(), 8u);
}

TEST_F(LayoutObjectStoreTest, ReordersReplacesAndMoves) {
    LayoutObject& line = *AddObject(root, Type::kLine, {0, 10, 1, 1});
    LayoutObject& rect = *AddObject(root, Type::kRect, {0, 20, 1, 1});
    auto& tab = Place<TabLayoutObject>(root);
    tab.CreatePanel();
    LayoutObject& oval = *AddObject(root, Type::kOval);
    store.Reorder(line, oval, true);
    EXPECT_EQ(Outline(root), "Rect Tab(TabPanel) Line Oval");
    // The target is a panel, but the line is not moved into the tab control: it remains a member
    // of the root.
    store.Reorder(line, *tab.At(0), true);
    tab.Select(true);
    oval.Select(true);
    // The selected objects move in front of the rectangle together and keep their order.
    store.ReorderSelected(rect, true);
    EXPECT_EQ(Outline(root), "Tab(TabPanel) Oval Rect Line");

    // The range runs from 10 up to but not including 20, so the line at 10 moves by 5 and the
    // rectangle at 20 stays.
    store.Offset(10, 20, 5, true);
    EXPECT_EQ(line.GetBounds().top, 15);
    EXPECT_EQ(rect.GetBounds().top, 20);

    const HBAbstractKey key = rect.GetKey();
    // The replacement takes over both the place and the key, so links by key still lead to an
    // object.
    ASSERT_TRUE(rect.Replace(new TextLayoutObject));
    EXPECT_EQ(Outline(root), "Tab(TabPanel) Oval Text Line");
    EXPECT_EQ(store.Get(key), root.At(2));
}

TEST_F(LayoutObjectStoreTest, RemembersPanelsPopoverAndSelectionAcrossAReload) {
    auto& slides = Place<DotLayoutObject>(root);
    DotLayoutObject::Panel* first = slides.CreatePanel();
    slides.CreatePanel();
    slides.CreatePanelAfterPanel(first)->MakePanelActive();
    // Panels wrap around: the one before the first is the last, which is at index 2 since the
    // third was inserted in the middle.
    EXPECT_EQ(first->GetPreviousPanel(), slides.At(2));
    Place<PopoverLayoutObject>(root).SetVisible(true, 3);
    slides.Select(true);
    const Record record = Save();

    Load(record);
    EXPECT_TRUE(root.At(0)->As<DotLayoutObject>()->At(1)->As<DotLayoutObject::Panel>()->IsActivePanel());
    EXPECT_TRUE(root.At(1)->As<PopoverLayoutObject>()->IsVisible());
    EXPECT_EQ(store.GetActivePopoverRow(), 3);
    // Selecting the slide control selects its three panels with it.
    EXPECT_EQ(store.GetSelectedCount(), 4u);

    store.ClearSelection();
    store.ClearVisiblePanelsAndPopovers();
    // The same record now loads without selection and with the first panel active. The earlier
    // state was thus remembered by the store and not by the record.
    Load(record);
    EXPECT_FALSE(store.HasSelection());
    EXPECT_TRUE(root.At(0)->As<DotLayoutObject>()->At(0)->As<DotLayoutObject::Panel>()->IsActivePanel());
    // A popover that is not showing cannot be selected.
    root.At(1)->Select(true);
    EXPECT_FALSE(store.HasSelection());
}

TEST_F(LayoutObjectStoreTest, RecoveryDropsBadKeysAndInvalidObjects) {
    DBLogger logger;
    RecoverInfo info(logger);
    AddObject(root, Type::kText);
    Save();
    // Recovery reports whether it had to change anything, and a sound store gives false.
    EXPECT_FALSE(store.Recover(scratch, KList, info));

    AddObject(root, Type::kPopoverButton);
    HBPosition data = store.GetDataPos();
    data.Put(KRelations, true);
    // No object has this key, but data is filed under it.
    data.Put(HBAbstractKey(50) + KName, unistring(u"Beyond the counter"));
    EXPECT_TRUE(store.Recover(scratch, KList, info));
    EXPECT_FALSE(data.Exists(KRelations));
    store.RemoveAll(false);
    store.Load(scratch, KList);
    EXPECT_EQ(Outline(root), "Text");
    // New keys start beyond the highest one that has data. Otherwise a new object could later
    // inherit the name left under key 50.
    EXPECT_EQ(AddObject(root, Type::kOval)->GetKey(), HBAbstractKey(51));
}

TEST_F(LayoutObjectStoreTest, AStoredListSkipsAbsentKeysAndEndsWithItsBytes) {
    LayoutObjectList list;
    for (const Type type : {Type::kLine, Type::kRect, Type::kOval}) list.Add(AddObject(root, type));
    list.Save(scratch, KItems);
    // The list is a count in four bytes, high byte first, then each key as a length and its bytes.
    // The explicit size of 10 is needed because the text starts with zero bytes.
    EXPECT_EQ(*scratch.GetShared(KItems), std::string("\0\0\0\3\1\1\1\2\1\3", 10));
    EXPECT_TRUE(list.Load(scratch, KItems, store));

    root.Remove(Get(2));
    EXPECT_FALSE(list.Load(scratch, KItems, store));
    EXPECT_EQ(Outline(list), "Line Oval");
    // The count claims over four billion entries, but the bytes hold one key and the start of
    // another. Loading has to end with the bytes and keep the complete key.
    scratch.Put(KItems, BlobProxy(std::string("\xFF\xFF\xFF\xFF\1\3\1")));
    EXPECT_FALSE(list.Load(scratch, KItems, store));
    EXPECT_EQ(Outline(list), "Oval");
}

TEST_F(LayoutObjectStoreTest, NamesAreMadeUnique) {
    LayoutObject& named = *AddObject(root, Type::kText);
    named.SetObjectName(u"Total");
    EXPECT_FALSE(store.IsObjectNameUnique(u"TOTAL"));
    // The second argument exempts an object, so that it does not clash with its own name.
    EXPECT_TRUE(store.IsObjectNameUnique(u"TOTAL", &named));
    LayoutObjectUniqueName names(store);
    for (const char16_t* expected : {u"total 2", u"total 3"}) {
        unistring name = u"total";
        // No object receives these names, yet the second call moves on to 3. The helper remembers
        // what it has handed out.
        names.MakeName(name);
        EXPECT_EQ(name, expected);
    }
}

TEST_F(LayoutObjectStoreTest, RedundantGroupsGoAndMembersKeepTheirPlaces) {
    auto& outer = Place<GroupLayoutObject>(root, {100, 100, 50, 50});
    auto& inner = Place<GroupLayoutObject>(outer, {10, 10, 20, 20});
    const LayoutObject& text = *AddObject(inner, Type::kText, {1, 2, 5, 5});
    Place<GroupLayoutObject>(Place<GroupLayoutObject>(root));
    GroupLayoutObject::DeleteEmptyGroups(store, false);
    // The pass removes the group that was empty at the start and leaves the one that became empty
    // through it.
    EXPECT_EQ(Outline(root), "Group(Group(Text)) Group");

    EXPECT_TRUE(inner.DeleteAncestorGroupsIfPossible());
    EXPECT_EQ(Outline(root), "Group(Text) Group");
    EXPECT_EQ(text.GetGlobalBounds(), CoordRect(111, 112, 5, 5));
    // The remaining group closes around the text, whose place on the layout is unchanged: 100 + 10
    // + 1 = 111 and 100 + 10 + 2 = 112.
    EXPECT_EQ(outer.GetBounds(), CoordRect(111, 112, 5, 5));
}

}  // namespace
}  // namespace Zelto::Test
