/*
 * Runs each social link as a routine that suspends between the app link and the web page, while
 * the focus and pause hooks report to it through hasLeftApp.
 */
#include "network/screens/OpenAppOrUrl.h"

#include "engine/Platform.h"
#include "network/client/QuosaGamesConstants.h"

namespace network {

// Strings by value: the routine keeps its own copies, as webUrl is read after the wait.
engine::Routine OpenAppOrUrl::OpenAppOrURL(std::string webUrl, std::string appUrl) {
  // Cleared before the link opens, since a true left by an earlier link would suppress the web
  // page.
  hasLeftApp = false;
  engine::Platform::OpenLink(appUrl);
  co_await engine::WaitSeconds(kAppWaitSeconds);
  if (!hasLeftApp) engine::Platform::OpenLink(webUrl);
}

void OpenAppOrUrl::OpenInstagramURL() {
  StartRoutine(OpenAppOrURL(QuosaGamesConstants::INSTA_PAGE_URL(), QuosaGamesConstants::INSTA_APP_URL()));
}

void OpenAppOrUrl::OpenFacebookURL() {
  StartRoutine(OpenAppOrURL(QuosaGamesConstants::FB_PAGE_URL(), QuosaGamesConstants::FB_APP_URL()));
}

void OpenAppOrUrl::OpenTwitterURL() {
  StartRoutine(OpenAppOrURL(QuosaGamesConstants::TWITTER_PAGE_URL(), QuosaGamesConstants::TWITTER_APP_URL()));
}

void OpenAppOrUrl::OpenTelegramURL() {
  StartRoutine(OpenAppOrURL(QuosaGamesConstants::TELEGRAM_PAGE_URL(), QuosaGamesConstants::TELEGRAM_APP_URL()));
}

void OpenAppOrUrl::OpenHelpURL() { engine::Platform::OpenLink(QuosaGamesConstants::HELP_PAGE_URL()); }

void OpenAppOrUrl::OpenQuosaURL() { engine::Platform::OpenLink(QuosaGamesConstants::QUOSA_NETWORK_URL()); }

void OpenAppOrUrl::OnFocus(bool focused) {
  // Regaining focus does not clear it, so a quick return still skips the web page.
  if (!focused) hasLeftApp = true;
}

void OpenAppOrUrl::OnPause(bool paused) {
  if (paused) hasLeftApp = true;
}

}  // namespace network
