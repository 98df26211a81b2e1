/*
 * Recognises the ad page's path with or without its final slash and builds the page's HTML from
 * two inserted values.
 */
#include "server/AdPage.h"

namespace server {

bool IsAdPagePath(const std::string& path) { return path == "ads" || path == kAdPagePath; }

// The address is joined to "site/" with nothing between them, so without its own final slash the
// two would run together.
std::string AdPageHtml(const std::string& baseAddress, const std::string& storeId) {
  return "<!DOCTYPE html>\n"
         "<html lang=\"en\">\n"
         "<head><meta charset=\"utf-8\"><meta name=\"viewport\" content=\"width=device-width\">"
         "<title>Quosa Games: play more, earn more</title></head>\n"
         "<body>\n"
         "<h1>Quosa Games</h1>\n"
         "<p>More games of the network, more Game Points.</p>\n"
         "<p><a href=\"" + baseAddress + "site/\">Visit the network's site</a></p>\n"
         "<p><a href=\"market://details?id=" + storeId + "\">Get Vorlakin on the store</a></p>\n"
         "</body>\n"
         "</html>\n";
}

}  // namespace server
