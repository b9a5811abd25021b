// The console's reading of an appliance's managed-system feed: any bytes give counts of systems in
// error and with the attention light on, the same whether the feed is read whole or entry by entry,
// and the self links the feed names are checked before a token may follow them.
#include "Shared/Application/CoreDataStack.h"
#include "Shared/Controllers/REST/RESTHandler.h"
#include "tests/fuzz/FuzzSupport.h"

#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzing::home();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static auto handler = [] {
        auto made = std::make_shared<vko::RESTHandler>();
        // Names from the input are never looked up: a name is this machine when it is "localhost".
        made->setHostResolver([](const std::string& host) {
            return host == "localhost" || host == "127.0.0.1" ? std::vector<std::string>{"127.0.0.1"}
                                                              : std::vector<std::string>{};
        });
        return made;
    }();
    static auto record = [] {
        auto made = vko::managedObjectContext()->insertNewObject<vko::VKO>(vko::VKO::EntityName);
        made->setName("Fuzzed");
        made->setAddress("127.0.0.1");
        return made;
    }();
    const auto text = fuzzing::text(data, size);
    auto root = xml::Element::parse(text);
    // A refresh reads the feed letting each entry go once counted: it must count what the tree holds.
    vko::FeedFiguresTally tally("ManagedSystem");
    auto rest = xml::Element::parseVisitingChildren(text, "entry", [&](const xml::Element& e) { tally.addEntry(e); });
    if (static_cast<bool>(rest) != static_cast<bool>(root)) std::abort();
    if (root && !(tally.figures() == vko::figuresOfFeed("ManagedSystem", root))) std::abort();
    record->setRestDataEntry("ManagedSystem", root ? vko::Feed(root) : vko::Feed::notAvailable());
    auto counted = handler->processInformationForVKO(record);
    if (counted.value() != std::optional<std::string>("OK")) std::abort();
    if (record->numMSErrors() < 0 || record->numMSLEDs() < 0) std::abort();
    if (root) {
        handler->noteSelfLinkOfFeed("127.0.0.1", root);
        for (const auto& link : root.childrenNamed("link")) {
            auto href = link.attributeNamed("href");
            if (href && handler->linkMayCarryToken(*href, "127.0.0.1") && !vko::RESTHandler::applianceHostOf(*href))
                std::abort();
        }
    }
    return 0;
}
