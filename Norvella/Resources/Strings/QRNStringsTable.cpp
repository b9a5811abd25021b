/*
 * Takes over the shared dictionaries without copying their texts and lists the language codes in
 * the map's ascending order. The default table is not listed unless it also has a code.
 */
#include "Norvella/Resources/Strings/QRNStringsTable.h"

namespace qrn {

QRNStringsTable::QRNStringsTable(std::map<std::string, QRNStringsDictionaryPtr> translations,
                                 QRNStringsDictionaryPtr defaultTranslation)
    : defaultTable_(std::move(defaultTranslation)), localizationsTable_(std::move(translations)) {}

std::vector<std::string> QRNStringsTable::availableLocalizations() const {
    std::vector<std::string> codes;
    codes.reserve(localizationsTable_.size());
    for (const auto& [code, table] : localizationsTable_) codes.push_back(code);
    return codes;
}

}  // namespace qrn
