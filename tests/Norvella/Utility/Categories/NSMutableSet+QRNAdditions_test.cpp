/*
 * Checks a set that knows its members by raw address and leaves their reference counts alone.
 * Whoever adds an object must take it out before its last owner lets go, or the set is left with a
 * dangling pointer.
 */
#include "Norvella/Utility/Categories/NSMutableSet+QRNAdditions.h"
#include "Platform/Foundation/Object.h"

#include <gtest/gtest.h>

#include <memory>

using namespace qrn;

TEST(QRNNonRetainingSet, HoldsMembersByAddressWithoutOwningThem) {
    auto set = qrn_mutableSetUsingWeakReferences<base::Object>();
    auto a = std::make_shared<base::Object>();
    auto b = std::make_shared<base::Object>();
    set->addObject(a.get());
    set->addObject(a.get());
    set->addObject(b.get());
    set->addObject(nullptr);
    // Four adds, two members: the repeat and the null do not count.
    EXPECT_EQ(set->count(), 2u);
    EXPECT_EQ(a.use_count(), 1) << "membership does not keep the object";
    EXPECT_TRUE(set->containsObject(a.get()));

    // Removed before it is freed, as members must be.
    set->removeObject(a.get());
    a.reset();
    EXPECT_EQ(set->count(), 1u);
    EXPECT_EQ(set->allObjects(), std::vector<base::Object*>{b.get()});
    EXPECT_EQ(qrn_mutableSetUsingWeakReferencesWithCapacity<base::Object>(16)->count(), 0u);
}
