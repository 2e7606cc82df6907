/*
 * Sets up and takes down data service sessions on the sample solution, each made of a file user, a
 * window on the customers, a DummySession over both and a transaction manager on the window's
 * transaction.
 */
#include "DataServiceFixture.h"

#include "engine/web/data/DummySession.h"

namespace Zelto::Test {

DataServiceTest::DataServiceTest() {
    AddSampleRecords();
    window = &OpenWindow(customers.layout);
    spec.session = std::make_shared<DummySession>(&File(), window);
    spec.layoutName = "Customers";
    manager = std::make_unique<HLTransactionMgr>(&window->GetTransaction(false));
}

// Lets go of the clients first, then the manager, then the session, the reverse of the order in
// which they were made.
DataServiceTest::~DataServiceTest() {
    mClients.clear();
    manager.reset();
    spec.session.reset();
}

DataServiceTest::Client& DataServiceTest::SignIn(const DBAuthenticationInfo& credentials) {
    auto client = std::make_unique<Client>();
    client->file = &OpenInNewSession(credentials);
    client->window = &OpenWindow(customers.layout, WindowStyle::kDefault, client->file);
    client->spec.session = std::make_shared<DummySession>(client->file, client->window);
    client->spec.layoutName = "Customers";
    client->manager = std::make_unique<HLTransactionMgr>(&client->window->GetTransaction(false));
    // Clients are held by pointer, so the reference stays valid when a later sign-in makes the
    // vector grow.
    return *mClients.emplace_back(std::move(client));
}

Texts DataServiceTest::Committed(const DBFieldSpec& field) { return GetColumn(OpenInNewSession(), field); }

std::string DataServiceTest::IdOf(const DBFieldSpec& field, const std::string& text) {
    DBRecordCursor cursor(File(), field.GetTableKey());
    // Walks the records in cursor order and stops at the first match.
    while (cursor.GetNext()) {
        if (GetText(cursor, field) == text) return std::to_string(cursor.GetRowKey().GetSerialKeyValue());
    }
    return {};
}

}  // namespace Zelto::Test
