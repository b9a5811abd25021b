/*
 * Keeps each registered class's superclass and, apart from that, method slots keyed by class and
 * selector; a lookup joins the two by walking up from the class until a slot is found. Public
 * lookups and changes take the one mutex, which is not recursive, so the Locked helpers expect it
 * to be held already. Lookups return copies that share the implementation, so a body in use stays
 * alive when its slot is replaced.
 */
#include "Norvella/Utility/QRNMethodTable.h"

namespace qrn {

QRNMethodTable& QRNMethodTable::shared() {
    static QRNMethodTable& table = *new QRNMethodTable;  // never destroyed: threads read it while the process quits
    return table;
}

void QRNMethodTable::registerClass(const std::string& className, const std::optional<std::string>& superclassName) {
    std::lock_guard lock(mutex_);
    superclasses_[className] = superclassName;
}

std::optional<std::string> QRNMethodTable::ownerLocked(const std::string& className,
                                                       const std::string& selector) const {
    std::optional<std::string> current = className;
    // The depth bound keeps a mistaken superclass cycle from hanging the lookup.
    for (int depth = 0; current && depth < 64; ++depth) {
        // With B derived from A and the selector only in A, the first turn misses at B and the
        // second returns A. A class that was never registered still answers from its own slots,
        // then the walk ends.
        if (methods_.contains({*current, selector})) return current;
        auto super = superclasses_.find(*current);
        current = super == superclasses_.end() ? std::nullopt : super->second;
    }
    return std::nullopt;
}

std::optional<QRNMethod> QRNMethodTable::lookUpLocked(const std::string& className, const std::string& selector) const {
    auto owner = ownerLocked(className, selector);
    if (!owner) return std::nullopt;
    // The slot must still be there, since the same lock covers finding the owner and reading it.
    return methods_.at({*owner, selector});
}

std::optional<std::string> QRNMethodTable::implementingClass(const std::string& className,
                                                             const std::string& selector) const {
    std::lock_guard lock(mutex_);
    return ownerLocked(className, selector);
}

std::optional<QRNMethod> QRNMethodTable::lookUp(const std::string& className, const std::string& selector) const {
    std::lock_guard lock(mutex_);
    return lookUpLocked(className, selector);
}

std::optional<QRNMethod> QRNMethodTable::ownMethod(const std::string& className, const std::string& selector) const {
    std::lock_guard lock(mutex_);
    auto it = methods_.find({className, selector});
    if (it == methods_.end()) return std::nullopt;
    return it->second;
}

bool QRNMethodTable::addMethod(const std::string& className, const std::string& selector, const QRNMethod& method) {
    std::lock_guard lock(mutex_);
    // An existing slot is left untouched and gives false; inherited methods do not count.
    return methods_.try_emplace({className, selector}, method).second;
}

void QRNMethodTable::setMethod(const std::string& className, const std::string& selector, const QRNMethod& method) {
    std::lock_guard lock(mutex_);
    methods_.insert_or_assign({className, selector}, method);
}

void QRNMethodTable::exchange(const std::string& className, const std::string& first, const std::string& second) {
    std::lock_guard lock(mutex_);
    auto a = methods_.find({className, first});
    auto b = methods_.find({className, second});
    // Both slots must belong to the class itself; inherited ones are not searched and nothing
    // changes.
    if (a == methods_.end() || b == methods_.end()) return;
    std::swap(a->second.implementation, b->second.implementation);
}

}  // namespace qrn
