/*
 * Runs HTTPS requests on one libcurl multi handle without blocking the caller. Send checks a
 * request, configures an easy handle and files it under transfers; a request that fails there goes
 * straight to the ready queue with an error. Poll drops transfers whose owner is gone, lets curl
 * work, moves finished transfers to ready, then empties that queue by running the callbacks. An id
 * is in at most one of the two containers, which is what Cancel and Pending rely on. Cookies and
 * resolved names sit in a share handle that every configured transfer uses.
 */
#include "engine/net/HttpClient.h"

#include "engine/Engine.h"

#include <curl/curl.h>

#include <algorithm>
#include <deque>
#include <limits>
#include <map>
#include <mutex>
#include <string_view>

#include "engine/Log.h"

namespace engine {

const char* HttpTransportErrorName(HttpTransportError error) {
  switch (error) {
    case HttpTransportError::None: return "none";
    case HttpTransportError::InvalidRequest: return "invalid request";
    case HttpTransportError::CouldNotResolve: return "could not resolve";
    case HttpTransportError::CouldNotConnect: return "could not connect";
    case HttpTransportError::Timeout: return "timed out";
    case HttpTransportError::Tls: return "TLS failure";
    case HttpTransportError::TooLarge: return "reply too large";
    case HttpTransportError::Other: return "transport failure";
  }
  // Reached only by a value outside the enum.
  return "?";
}

namespace {

struct EasyDeleter {
  void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};
struct SlistDeleter {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using Easy = std::unique_ptr<CURL, EasyDeleter>;
using Slist = std::unique_ptr<curl_slist, SlistDeleter>;

// curl's global set-up is per process, so however many clients are made, the first one does it and
// the others wait for it to finish.
void GlobalInit() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Folds ASCII letters only, so the result does not depend on the locale.
bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// Refuses empty names, spaces, control characters, bytes from 127 up and the colon that ends a
// name. The unsigned char matters: as a negative char, a high byte would be judged by the wrong
// comparison.
bool ValidHeaderName(const std::string& name) {
  if (name.empty()) return false;
  for (unsigned char c : name)
    if (c <= 32 || c >= 127 || c == ':') return false;
  return true;
}

// A line break would end the header and start another one, and a NUL would cut the line short when
// it is passed on as a C string.
bool ValidHeaderValue(const std::string& value) {
  for (unsigned char c : value)
    if (c == '\r' || c == '\n' || c == '\0') return false;
  return true;
}

// Refuses what must never be sent: plain HTTP, header injection, an unbounded wait.
std::string RequestProblem(const HttpRequest& r) {
  static constexpr std::string_view kScheme = "https://";
  if (r.url.size() <= kScheme.size() || r.url.compare(0, kScheme.size(), kScheme) != 0)
    return "only https addresses are allowed";
  // Bytes of 128 and above pass, so UTF-8 in an address is not refused here.
  for (unsigned char c : r.url)
    if (c <= 32 || c == 127) return "the address holds white space or a control character";
  if (r.timeout.count() <= 0) return "a request needs a positive time-out";
  for (const auto& [name, value] : r.headers)
    if (!ValidHeaderName(name) || !ValidHeaderValue(value)) return "a header name or value is malformed";
  // An empty text means no problem was found.
  return {};
}

// tooLarge is needed because a size abort from Write reaches here as a plain CURLE_WRITE_ERROR,
// while a length announced up front gives CURLE_FILESIZE_EXCEEDED. Both must end as TooLarge.
HttpTransportError Classify(CURLcode code, bool tooLarge) {
  switch (code) {
    case CURLE_OK: return HttpTransportError::None;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY: return HttpTransportError::CouldNotResolve;
    case CURLE_COULDNT_CONNECT: return HttpTransportError::CouldNotConnect;
    case CURLE_OPERATION_TIMEDOUT: return HttpTransportError::Timeout;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_SSL_CRL_BADFILE:
    case CURLE_SSL_ENGINE_NOTFOUND:
    case CURLE_SSL_ENGINE_SETFAILED:
    case CURLE_SSL_ENGINE_INITFAILED:
    case CURLE_USE_SSL_FAILED: return HttpTransportError::Tls;
    case CURLE_FILESIZE_EXCEEDED: return HttpTransportError::TooLarge;
    case CURLE_WRITE_ERROR: return tooLarge ? HttpTransportError::TooLarge : HttpTransportError::Other;
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_URL_MALFORMAT: return HttpTransportError::InvalidRequest;
    default: return HttpTransportError::Other;
  }
}

}  // namespace

struct HttpClient::Impl {
  // One request in flight. curl holds raw pointers to this object and its error buffer, so it must
  // stay at one address until its handle has left the multi handle; the map therefore stores it
  // through a unique_ptr.
  struct Transfer {
    HttpRequestId id = 0;
    Easy easy;
    Slist headers;
    std::string body;
    size_t maxBytes = 0;
    bool tooLarge = false;
    std::weak_ptr<void> owner;
    Callback callback;
    char error[CURL_ERROR_SIZE] = {};
  };
  // A finished or refused request waiting for its callback, with nothing left that refers to curl.
  struct Ready {
    HttpRequestId id = 0;
    std::weak_ptr<void> owner;
    Callback callback;
    HttpResponse response;
  };

  CURLM* multi = nullptr;
  CURLSH* share = nullptr;
  std::map<HttpRequestId, std::unique_ptr<Transfer>> transfers;
  std::deque<Ready> ready;
  HttpRequestId nextId = 0;
  std::filesystem::path defaultCaFile;
  // 16 x 1,048,576 = 16,777,216 bytes. Send copies the limit into each transfer, so a change
  // affects later requests only.
  size_t maxResponseBytes = 16u << 20;
  bool polling = false;

  Impl() {
    GlobalInit();
    multi = curl_multi_init();
    share = curl_share_init();
    // No lock callbacks are set on the share, which is valid only while a single thread uses it.
    curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_COOKIE);
    curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
  }
  // The order matters: the easy handles must be detached and freed first, since curl will not free
  // a share that a handle still uses.
  ~Impl() {
    RemoveAll();
    curl_multi_cleanup(multi);
    curl_share_cleanup(share);
  }

  // Must come before the transfer is erased, because erasing frees the easy handle and curl wants
  // it out of the multi handle by then.
  void Remove(Transfer& t) { curl_multi_remove_handle(multi, t.easy.get()); }
  void RemoveAll() {
    for (auto& [id, t] : transfers) Remove(*t);
    transfers.clear();
    ready.clear();
  }

  // curl calls this for each piece of the body. With a limit of 16 bytes and 10 stored, a piece of
  // 6 fits exactly, while a piece of 7 sets tooLarge and fails the transfer. Any return value
  // other than n counts as a write error.
  static size_t Write(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    size_t n = size * count;
    if (t->body.size() + n > t->maxBytes) {
      t->tooLarge = true;
      return 0;  // aborts the transfer
    }
    t->body.append(data, n);
    return n;
  }

  // Queues the failure instead of calling back, so the caller of Send has its id before the
  // callback runs.
  void FailNow(HttpRequestId id, std::weak_ptr<void> owner, Callback callback, HttpTransportError error,
               std::string detail) {
    Ready r{id, std::move(owner), std::move(callback), {}};
    r.response.error = error;
    r.response.detail = std::move(detail);
    ready.push_back(std::move(r));
  }

  // Each option is set even after an earlier one failed, as &= does not short-circuit; a single
  // failure makes the result false and Send then reports the request as failed.
  bool Configure(Transfer& t, const HttpRequest& r) {
    CURL* e = t.easy.get();
    bool ok = curl_easy_setopt(e, CURLOPT_URL, r.url.c_str()) == CURLE_OK;
    ok &= curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "https") == CURLE_OK;
    // A redirect therefore arrives as an ordinary reply with its 3xx status.
    ok &= curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L) == CURLE_OK;
    // Keeps curl from using signals for time-outs, which would be unsafe in a program with several
    // threads.
    ok &= curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L) == CURLE_OK;
    ok &= curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, static_cast<long>(r.timeout.count())) == CURLE_OK;
    ok &= curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L) == CURLE_OK;
    // 2 makes curl check that the certificate names the host being contacted.
    ok &= curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L) == CURLE_OK;
    const std::filesystem::path& ca = r.caFile.empty() ? defaultCaFile : r.caFile;
    if (!ca.empty()) {
      // Only the configured authority is trusted, not the system's as well.
      ok &= curl_easy_setopt(e, CURLOPT_CAINFO, ca.c_str()) == CURLE_OK;
      ok &= curl_easy_setopt(e, CURLOPT_CAPATH, nullptr) == CURLE_OK;
    }
    ok &= curl_easy_setopt(e, CURLOPT_SHARE, share) == CURLE_OK;
    ok &= curl_easy_setopt(e, CURLOPT_COOKIEFILE, "") == CURLE_OK;  // in-memory jar
    ok &= curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &Impl::Write) == CURLE_OK;
    ok &= curl_easy_setopt(e, CURLOPT_WRITEDATA, &t) == CURLE_OK;
    // Stops a reply whose announced length is over the limit before its body is read; Write
    // catches those that announce none.
    ok &= curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(t.maxBytes)) == CURLE_OK;
    ok &= curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t.error) == CURLE_OK;
    ok &= curl_easy_setopt(e, CURLOPT_PRIVATE, &t) == CURLE_OK;

    bool hasContentType = false;
    auto append = [&](const std::string& line) {
      // Appending to a list returns its unchanged head; only the first append makes one.
      curl_slist* head = curl_slist_append(t.headers.get(), line.c_str());
      if (!head) ok = false;
      else if (!t.headers) t.headers.reset(head);
    };
    append("Accept:");  // only what the caller names goes out, beside Host, length and cookies
    for (const auto& [name, value] : r.headers) {
      if (EqualsIgnoreCase(name, "Content-Type")) hasContentType = true;
      append(name + ": " + value);
    }
    if (r.method == HttpMethod::Post) {
      append("Expect:");  // no 100-continue round trip
      if (!hasContentType) append("Content-Type:");  // not curl's form encoding
      ok &= curl_easy_setopt(e, CURLOPT_POST, 1L) == CURLE_OK;
      // The size must be set before the copy: it tells curl how many bytes to take. Without it
      // curl would stop at the first zero byte, so a 3-byte body "a\0b" would be sent as 1 byte.
      // The copy is needed because the request is gone once Send returns.
      ok &= curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(r.body.size())) == CURLE_OK;
      ok &= curl_easy_setopt(e, CURLOPT_COPYPOSTFIELDS, r.body.c_str()) == CURLE_OK;
    } else {
      ok &= curl_easy_setopt(e, CURLOPT_HTTPGET, 1L) == CURLE_OK;
    }
    // curl does not copy this list, so the transfer owns it until the end.
    if (t.headers) ok &= curl_easy_setopt(e, CURLOPT_HTTPHEADER, t.headers.get()) == CURLE_OK;
    return ok;
  }

  // An empty weak_ptr counts as expired, so a request sent without a real owner is dropped at the
  // next Poll.
  void DropExpiredOwners() {
    for (auto it = transfers.begin(); it != transfers.end();) {
      if (it->second->owner.expired()) {
        Remove(*it->second);
        it = transfers.erase(it);
      } else {
        ++it;
      }
    }
  }

  void CollectFinished() {
    int left = 0;
    while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
      if (msg->msg != CURLMSG_DONE) continue;
      Transfer* t = nullptr;
      curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &t);
      if (!t) continue;
      auto it = transfers.find(t->id);
      if (it == transfers.end()) continue;
      // Everything the callback needs moves into r, because the transfer is destroyed below.
      Ready r{t->id, t->owner, std::move(t->callback), {}};
      // Read before Remove, which invalidates msg.
      CURLcode code = msg->data.result;
      r.response.error = Classify(code, t->tooLarge);
      if (r.response.error == HttpTransportError::None) {
        curl_easy_getinfo(t->easy.get(), CURLINFO_RESPONSE_CODE, &r.response.status);
        r.response.body = std::move(t->body);
      } else {
        // The buffer can be empty when curl has no specific message; the general text for the code
        // then stands in.
        r.response.detail = t->error[0] ? t->error : curl_easy_strerror(code);
      }
      Remove(*t);
      transfers.erase(it);
      ready.push_back(std::move(r));
    }
  }
};

HttpClient::HttpClient() : impl_(std::make_unique<Impl>()) {}
// Defined here because unique_ptr needs the complete Impl to destroy it.
HttpClient::~HttpClient() = default;

namespace {
// The run's client: its transfers end with the run, and each frame of the run moves them on.
struct HttpClientRun {
  HttpClient client;
  HttpClientRun() {
    // The poller holds this, so the object must stay at one address while the poller can still be
    // called.
    Engine::AddFramePoller([this] { client.Poll(); });
  }
};
}  // namespace

HttpClient& HttpClient::Instance() { return RunState<HttpClientRun>().client; }

HttpRequestId HttpClient::Send(HttpRequest request, std::weak_ptr<void> owner, Callback callback) {
  // Taken before any check, so a refused request also has an id to cancel. The first id is 1.
  HttpRequestId id = ++impl_->nextId;
  if (std::string problem = RequestProblem(request); !problem.empty()) {
    impl_->FailNow(id, std::move(owner), std::move(callback), HttpTransportError::InvalidRequest, problem);
    return id;
  }
  auto t = std::make_unique<Impl::Transfer>();
  t->id = id;
  t->easy.reset(curl_easy_init());
  t->maxBytes = impl_->maxResponseBytes;
  t->owner = std::move(owner);
  t->callback = std::move(callback);
  if (!t->easy || !impl_->Configure(*t, request) || curl_multi_add_handle(impl_->multi, t->easy.get()) != CURLM_OK) {
    impl_->FailNow(id, std::move(t->owner), std::move(t->callback), HttpTransportError::Other,
                   "the transfer could not be set up");
    return id;
  }
  // Only the pointer moves; the Transfer stays where curl expects it.
  impl_->transfers.emplace(id, std::move(t));
  return id;
}

// Finds a request in flight or one waiting in ready. From inside its own callback the result is
// false, since Poll has already taken it off the queue.
bool HttpClient::Cancel(HttpRequestId id) {
  if (auto it = impl_->transfers.find(id); it != impl_->transfers.end()) {
    impl_->Remove(*it->second);
    impl_->transfers.erase(it);
    return true;
  }
  for (auto it = impl_->ready.begin(); it != impl_->ready.end(); ++it)
    if (it->id == id) {
      impl_->ready.erase(it);
      return true;
    }
  return false;
}

void HttpClient::CancelAll() { impl_->RemoveAll(); }

void HttpClient::Poll(std::chrono::milliseconds wait) {
  if (impl_->polling) return;
  impl_->polling = true;
  // Clears the flag on every way out, an exception included; otherwise later polls would return at
  // once.
  struct Reset {
    bool& flag;
    ~Reset() { flag = false; }
  } reset{impl_->polling};

  impl_->DropExpiredOwners();
  if (!impl_->transfers.empty()) {
    // No blocking while a result is already waiting to be delivered.
    if (wait.count() > 0 && impl_->ready.empty()) {
      // curl takes an int, so a wait of 3,000,000,000 ms is cut to 2,147,483,647.
      int ms = static_cast<int>(std::min<long long>(wait.count(), std::numeric_limits<int>::max()));
      curl_multi_poll(impl_->multi, nullptr, 0, ms, nullptr);
    }
    int running = 0;
    curl_multi_perform(impl_->multi, &running);
    impl_->CollectFinished();
  }
  // Callbacks may send, cancel or destroy owners; each is checked just before it runs.
  while (!impl_->ready.empty()) {
    // Moved out and popped first, so the callback can change the queue, even clear it, without
    // destroying the entry being run.
    Impl::Ready r = std::move(impl_->ready.front());
    impl_->ready.pop_front();
    std::shared_ptr<void> alive = r.owner.lock();  // held so the owner outlives its own callback
    if (!r.callback || !alive) continue;
    Guard("http callback", [&] { r.callback(r.response); });
  }
}

// Includes results whose owner has expired until a Poll discards them, but not the one whose
// callback is running.
size_t HttpClient::Pending() const { return impl_->transfers.size() + impl_->ready.size(); }

// Read when a request is configured, so transfers already started keep their authority.
void HttpClient::SetDefaultCaFile(std::filesystem::path caFile) { impl_->defaultCaFile = std::move(caFile); }
const std::filesystem::path& HttpClient::DefaultCaFile() const { return impl_->defaultCaFile; }
void HttpClient::SetMaxResponseBytes(size_t bytes) { impl_->maxResponseBytes = bytes; }

// The cookies belong to the share, so a temporary handle attached to it can erase them for the
// whole client.
void HttpClient::ClearCookies() {
  Easy easy(curl_easy_init());
  if (!easy) return;
  curl_easy_setopt(easy.get(), CURLOPT_SHARE, impl_->share);
  curl_easy_setopt(easy.get(), CURLOPT_COOKIELIST, "ALL");
}

}  // namespace engine
