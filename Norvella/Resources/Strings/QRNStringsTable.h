/*
 * Holds read-only dictionaries through shared pointers, so several tables, or several codes in one
 * table, can use the same dictionary. Lookup order and fallback are left to the caller.
 */
#pragma once
// A strings table: the default table and one table per language, each from key text to text.

#include "Platform/Foundation/Object.h"

#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace qrn {

using QRNStringsDictionary = std::unordered_map<std::string, std::string>;
using QRNStringsDictionaryPtr = std::shared_ptr<const QRNStringsDictionary>;

class QRNStringsTable : public base::Object {
public:
    QRNStringsTable() = default;
    QRNStringsTable(std::map<std::string, QRNStringsDictionaryPtr> translations,
                    QRNStringsDictionaryPtr defaultTranslation);

    const QRNStringsDictionaryPtr& defaultTable() const { return defaultTable_; }
    const std::map<std::string, QRNStringsDictionaryPtr>& localizationsTable() const { return localizationsTable_; }
    std::vector<std::string> availableLocalizations() const;

protected:
    // Null after default construction, so readers must check it before use. Protected so that a
    // derived table can fill both members in its constructor.
    QRNStringsDictionaryPtr defaultTable_;
    std::map<std::string, QRNStringsDictionaryPtr> localizationsTable_;
};

using QRNStringsTablePtr = std::shared_ptr<QRNStringsTable>;

}  // namespace qrn
