#pragma once
// The protocol's own cost of a refresh: the very requests the console's refresh makes (a logon,
// then the six feeds with the token it granted), made straight with libcurl's multi interface on
// the calling thread, each answer parsed into a libxml2 tree and the systems in error counted.
// Connections are kept between refreshes; TLS sessions and resolved names go through one share;
// the caps are the console's: at most 64 exchanges at once, at most 6 to one appliance, fewer when
// more appliances have work than 64 allows each six (they share the 64 evenly).

#include <curl/curl.h>
#include <libxml/tree.h>

#include <string>
#include <string_view>
#include <vector>

namespace bench {

// Whether the node is an element of that name.
bool isElementNamed(const xmlNode* node, std::string_view name);
// The first child element of that name; none for no parent.
const xmlNode* childElement(const xmlNode* parent, std::string_view name);

class RefreshBaseline {
public:
    // `authorityFile`: the PEM file of the anchors the appliances' certificates chain to.
    explicit RefreshBaseline(std::string authorityFile);
    ~RefreshBaseline();
    RefreshBaseline(const RefreshBaseline&) = delete;
    RefreshBaseline& operator=(const RefreshBaseline&) = delete;

    // An appliance's logon, as the console sends it, and the base of its feeds' URLs.
    struct Appliance {
        std::string logonURL;
        std::string logonMethod;
        std::vector<std::string> logonHeaders;  // "Name: value"
        std::string logonBody;
        std::string feedBase;  // ".../rest/api/"
    };

    // One refresh of every appliance; the systems in error of each, -1 for an appliance whose logon
    // or ManagedSystem feed failed.
    std::vector<long> refresh(const std::vector<Appliance>& appliances);

private:
    struct Exchange;
    CURL* takeHandle();
    void start(Exchange& exchange);

    std::string authorityFile_;
    CURLM* multi_ = nullptr;
    CURLSH* share_ = nullptr;
    std::vector<CURL*> spareHandles_;
};

}  // namespace bench
