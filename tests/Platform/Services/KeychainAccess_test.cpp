// Keychain items with status codes, over the keychain store and in the fake.

#include "Platform/Services/Keychain.h"
#include "Platform/Services/KeychainAccess.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

constexpr const char* Service = "QRNUniqueKeychainAttributeServiceIdentifier";

using KeychainAccessTest = testsupport::TempHomeTest;

TEST_F(KeychainAccessTest, SystemItemLifeCycle) {
    sys::SystemKeychainAccess access;
    // A recognisable start value shows that a failed read leaves the caller's string alone.
    std::string data = "untouched";
    EXPECT_EQ(access.copyItemData(Service, data), sys::KeychainItemNotFound);
    EXPECT_EQ(data, "untouched");
    EXPECT_EQ(access.deleteItems(Service), sys::KeychainItemNotFound);

    EXPECT_EQ(access.addItem(Service, "E621E1F8-C36C-495A-93FC-0C247A3E6E5F"), sys::KeychainSuccess);
    // Adding never overwrites: the second value is refused and the read below still gives the
    // first.
    EXPECT_EQ(access.addItem(Service, "other"), sys::KeychainDuplicateItem);
    EXPECT_EQ(access.copyItemData(Service, data), sys::KeychainSuccess);
    EXPECT_EQ(data, "E621E1F8-C36C-495A-93FC-0C247A3E6E5F");
    // It is the store's item with the empty account.
    EXPECT_EQ(sys::Keychain::passwordForService(Service), "E621E1F8-C36C-495A-93FC-0C247A3E6E5F");

    EXPECT_EQ(access.deleteItems(Service), sys::KeychainSuccess);
    EXPECT_EQ(access.copyItemData(Service, data), sys::KeychainItemNotFound);
}

TEST_F(KeychainAccessTest, AStoreThatCannotBeReadIsNotAMissingItem) {
    // A folder where the store file belongs: unreadable whatever the user's rights.
    std::filesystem::create_directories(sys::Keychain::storePath());
    sys::SystemKeychainAccess access;
    std::string data;
    // The status must tell an unreadable store from an absent item. A caller that was told "not
    // found" could go on to create a new identifier in place of one that may still exist.
    EXPECT_EQ(access.copyItemData(Service, data), sys::KeychainIOError);
    EXPECT_EQ(access.addItem(Service, "x"), sys::KeychainIOError);
    EXPECT_EQ(access.deleteItems(Service), sys::KeychainIOError);
}

TEST(FakeKeychainAccess, ItemsAndForcedStatuses) {
    sys::FakeKeychainAccess access;
    std::string data;
    EXPECT_EQ(access.addItem(Service, "a"), sys::KeychainSuccess);
    EXPECT_EQ(access.addItem(Service, "b"), sys::KeychainDuplicateItem);
    EXPECT_EQ(access.copyItemData(Service, data), sys::KeychainSuccess);
    EXPECT_EQ(data, "a");

    // A forced status answers the calls without carrying them out: the delete below reports the
    // missing entitlement, and "a" is still there once the status is lifted.
    access.setForcedStatus(sys::KeychainMissingEntitlement);
    EXPECT_EQ(access.copyItemData(Service, data), sys::KeychainMissingEntitlement);
    EXPECT_EQ(access.deleteItems(Service), sys::KeychainMissingEntitlement);
    access.setForcedStatus(std::nullopt);
    EXPECT_EQ(access.item(Service), "a");

    // This status concerns adding alone, so the delete works as usual. The refused add stores
    // nothing, as the last read shows.
    access.setAddStatus(sys::KeychainIOError);
    EXPECT_EQ(access.deleteItems(Service), sys::KeychainSuccess);
    EXPECT_EQ(access.addItem(Service, "c"), sys::KeychainIOError);
    EXPECT_EQ(access.copyItemData(Service, data), sys::KeychainItemNotFound);
}

}  // namespace
