// The SDK's device identifier: kept in the keychain across restarts, made anew only when the item
// is missing, and the system's identifier where the keychain cannot be used.

#include "ConditionsTestSupport.h"

#include "Norvella/Model/Conditions/QRNAppSpecificUDID.h"
#include "Norvella/Model/Conditions/QRNPersistentUDIDStore.h"
#include "Norvella/Model/Conditions/QRNSystemConditionDataGroup.h"
#include "Norvella/Model/Conditions/QRNUniqueIdentifierGenerator.h"
#include "Norvella/Utility/Categories/NSString+QRNCrypto.h"

namespace {

using qrn::QRNAppSpecificUDID;

// The tests here expect this value without setting it themselves, so it has to match the vendor
// identifier that the fixture gives out. Seeing it as the answer means that the fallback was
// taken.
constexpr const char* Vendor = "0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0";
// Searched for as a part of the captured error output, so text around it may change but its own
// wording may not.
constexpr const char* Entitlement =
    "[WARNING][W2R] Cannot find application-identifier entitlement, access to keychain is denied";

using DeviceIdentifierTest = conditionstest::ConditionsTest;

TEST_F(DeviceIdentifierTest, SurvivesARestartInTheSameHome) {
    sys::setKeychainAccess(nullptr);  // the machine's keychain store in the test's home
    // Asked through a temporary that is gone at the end of the line. The equal answers below
    // therefore cannot come from a value held by one object.
    std::string first = QRNAppSpecificUDID().applicationUDID();
    EXPECT_TRUE(sys::isUUIDText(first)) << first;
    // The vendor's identifier is stable too, so without this check a keychain that failed would
    // still pass the comparisons that follow.
    EXPECT_NE(first, Vendor);
    EXPECT_EQ(QRNAppSpecificUDID().applicationUDID(), first);

    restart();
    EXPECT_EQ(QRNAppSpecificUDID().applicationUDID(), first);
    auto system = *qrn::QRNSystemConditionDataGroup::initialConditionDataWithSettings(settings);
    // The condition data carries the identifier with an "I" in front, so both routes must end at
    // the same stored item.
    EXPECT_EQ(system["system"]["device"]["id"], "I" + first);

    QRNAppSpecificUDID udid;
    udid.clearUDID();
    // The object that cleared the item is asked again: neither the stored item nor anything the
    // object holds may bring the first value back.
    std::string second = udid.applicationUDID();
    EXPECT_NE(second, first);
    EXPECT_EQ(QRNAppSpecificUDID().applicationUDID(), second);

    // Another home, another device as far as the SDK can tell.
    testsupport::TempHome other;
    EXPECT_NE(QRNAppSpecificUDID().applicationUDID(), second);
}

// None of these statuses means "item missing", so no new identifier may be made: the answer is the
// vendor's. The missing entitlement alone also writes the warning.
TEST_F(DeviceIdentifierTest, KeychainStatusesDecideTheAnswer) {
    struct Case {
        sys::KeychainStatus status;
        bool warning;
    } cases[] = {
        {sys::KeychainMissingEntitlement, true},
        {sys::KeychainIOError, false},
        {sys::KeychainNotAvailable, false},
    };
    for (const auto& c : cases) {
        keychain->setForcedStatus(c.status);
        // Capturing starts afresh in each round, before the call, so a warning from the first case
        // cannot count for the next one.
        testing::internal::CaptureStderr();
        EXPECT_EQ(QRNAppSpecificUDID().applicationUDID(), Vendor) << c.status;
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(err.find(Entitlement) != std::string::npos, c.warning) << c.status << ": " << err;
    }
    keychain->setForcedStatus(std::nullopt);
    EXPECT_FALSE(keychain->item(QRNAppSpecificUDID::KeychainServiceIdentifier));  // fallbacks store nothing
}

TEST_F(DeviceIdentifierTest, AValueThatCouldNotBeStoredIsAnsweredOnce) {
    // Lookups still work and find nothing, so an identifier is made; just the adding fails. The
    // made value is answered all the same, and the next object, finding nothing stored, makes
    // another.
    keychain->setAddStatus(sys::KeychainIOError);
    std::string first = QRNAppSpecificUDID().applicationUDID();
    std::string second = QRNAppSpecificUDID().applicationUDID();
    EXPECT_TRUE(sys::isUUIDText(first));
    EXPECT_TRUE(sys::isUUIDText(second));
    EXPECT_NE(first, second);
}

TEST_F(DeviceIdentifierTest, StoredBytesThatAreNoTextAreNotSent) {
    // The length is given because the text ends in a zero byte, which the constructor from a plain
    // literal would drop. 0xff cannot occur in UTF-8.
    keychain->setItem(QRNAppSpecificUDID::KeychainServiceIdentifier, std::string("\xff\xfe\x00", 3));
    EXPECT_EQ(QRNAppSpecificUDID().applicationUDID(), Vendor);
}

TEST_F(DeviceIdentifierTest, SystemIdentifierByVersion) {
    // Shuts the keychain out for the whole test, so every answer below comes from the system's
    // identifier.
    keychain->setForcedStatus(sys::KeychainIOError);
    interfaces->setWirelessInterfaces({"wlan0"});
    sys::InterfaceAddress link;
    link.name = "wlan0";
    link.hardwareAddress = {0xde, 0xad, 0xbe, 0xef, 0x00, 0x01};
    interfaces->setInterfaceAddresses(std::vector<sys::InterfaceAddress>{link});

    {
        auto profile = sys::currentDeviceProfile();
        profile.systemVersion = "5.1.1";
        sys::setCurrentDeviceProfile(profile);
    }
    // Below 6.0 the answer is the MD5 of the hardware address written as upper-case pairs with
    // colons: de ad be ef 00 01 becomes DE:AD:BE:EF:00:01.
    EXPECT_EQ(QRNAppSpecificUDID().applicationUDID(), qrn::qrn_MD5String("DE:AD:BE:EF:00:01"));
    interfaces->setWirelessInterfaces({});
    EXPECT_EQ(QRNAppSpecificUDID().applicationUDID(), QRNAppSpecificUDID::UnknownIdentifier);

    {
        auto profile = sys::currentDeviceProfile();
        profile.systemVersion = "6.0";
        sys::setCurrentDeviceProfile(profile);
    }
    // The wireless list is still empty here, so this answer cannot have come from a hardware
    // address.
    EXPECT_EQ(QRNAppSpecificUDID().applicationUDID(), Vendor);
    vendor->setIdentifier(std::nullopt);
    EXPECT_EQ(QRNAppSpecificUDID().applicationUDID(), QRNAppSpecificUDID::UnknownIdentifier);
}

TEST_F(DeviceIdentifierTest, StoreAndGenerator) {
    qrn::QRNPersistentUDIDStore store;
    EXPECT_EQ(store.keychainUDIDQueryForName(std::nullopt), std::nullopt);
    EXPECT_EQ(store.keychainUDIDQueryForName("svc"), conditionstest::json(R"({"class": "genp", "service": "svc"})"));
    // Starts as success so that the check below proves that the lookup wrote the status.
    sys::KeychainStatus status = sys::KeychainSuccess;
    EXPECT_EQ(store.UDIDDataForName("svc", &status), std::nullopt);
    EXPECT_EQ(status, sys::KeychainItemNotFound);
    EXPECT_TRUE(store.storeUDIDData("abc", "svc"));
    // A second add under a taken name is refused and leaves the first value, "abc", in place;
    // replacing needs a removal first.
    EXPECT_FALSE(store.storeUDIDData("def", "svc"));
    EXPECT_EQ(store.UDIDDataForName("svc", nullptr), "abc");
    EXPECT_TRUE(store.removeUDIDWithName("svc"));
    EXPECT_FALSE(store.removeUDIDWithName("svc"));
    EXPECT_FALSE(store.storeUDIDData("x", std::nullopt));

    qrn::QRNUniqueIdentifierGenerator generator;
    EXPECT_TRUE(sys::isUUIDText(generator.generateIdentifierData()));
    EXPECT_NE(generator.generateIdentifierData(), generator.generateIdentifierData());
    EXPECT_EQ(generator.generateIdentifierBasedOnMACAddress(), std::nullopt);
}

}  // namespace
