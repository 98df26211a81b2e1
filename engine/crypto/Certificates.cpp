/*
 * Makes P-256 keys and X.509 certificates and returns them as PEM text. Both public functions take
 * the same path: a new key, a certificate with serial, dates, subject and public key, then the
 * issuer name, the extensions and, last, the signature. An authority signs itself, while a server
 * certificate takes its issuer name and signature from the authority's PEM. OpenSSL objects sit in
 * owning pointers, so an early return on failure frees them and gives nothing.
 */
#include "engine/crypto/Certificates.h"

#include <openssl/bio.h>
#include <openssl/bn.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <memory>

namespace engine {

namespace {

// The free function is a template argument, so the deleter has no state and the pointer types need
// no deleter object at construction.
template <auto Free>
struct Deleter {
  template <typename T>
  void operator()(T* p) const {
    Free(p);
  }
};
using PKey = std::unique_ptr<EVP_PKEY, Deleter<EVP_PKEY_free>>;
using Cert = std::unique_ptr<X509, Deleter<X509_free>>;
using Bio = std::unique_ptr<BIO, Deleter<BIO_free>>;
using Ext = std::unique_ptr<X509_EXTENSION, Deleter<X509_EXTENSION_free>>;
using BigNum = std::unique_ptr<BIGNUM, Deleter<BN_free>>;

PKey NewKey() { return PKey(EVP_EC_gen("P-256")); }

std::string BioText(BIO* bio) {
  char* data = nullptr;
  // The data still belongs to the BIO, so it is copied into a string before the BIO is freed.
  long n = BIO_get_mem_data(bio, &data);
  return n > 0 ? std::string(data, static_cast<size_t>(n)) : std::string();
}

std::optional<PemCertificate> ToPem(X509* cert, EVP_PKEY* key) {
  Bio certBio(BIO_new(BIO_s_mem()));
  Bio keyBio(BIO_new(BIO_s_mem()));
  if (!certBio || !keyBio) return std::nullopt;
  if (PEM_write_bio_X509(certBio.get(), cert) != 1) return std::nullopt;
  if (PEM_write_bio_PrivateKey(keyBio.get(), key, nullptr, nullptr, 0, nullptr, nullptr) != 1) return std::nullopt;
  return PemCertificate{BioText(certBio.get()), BioText(keyBio.get())};
}

bool AddExtension(X509* cert, X509* issuer, int nid, const std::string& value) {
  X509V3_CTX ctx;
  X509V3_set_ctx_nodb(&ctx);
  // Values such as "hash" and "keyid" are worked out from the certificates given here, so the
  // subject's public key must be set before its extensions are added.
  X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
  Ext ext(X509V3_EXT_conf_nid(nullptr, &ctx, nid, value.c_str()));
  // X509_add_ext adds a copy at the end, so ext is still ours to free.
  return ext && X509_add_ext(cert, ext.get(), -1) == 1;
}

// A certificate for subject's key with random serial, validity from now, subject name.
Cert NewCertificate(const CertificateSubject& subject, EVP_PKEY* key) {
  Cert cert(X509_new());
  // Version numbers count from zero: 2 means X.509 v3, which extensions require.
  if (!cert || X509_set_version(cert.get(), 2) != 1) return nullptr;
  unsigned char serial[16];
  if (RAND_bytes(serial, sizeof serial) != 1) return nullptr;
  serial[0] &= 0x7f;  // positive
  BigNum bn(BN_bin2bn(serial, sizeof serial, nullptr));
  if (!bn || !BN_to_ASN1_INTEGER(bn.get(), X509_get_serialNumber(cert.get()))) return nullptr;
  // Starting an hour back lets a peer whose clock is a little slow accept a new certificate. The
  // end is counted from now, not from that start.
  if (!X509_gmtime_adj(X509_getm_notBefore(cert.get()), -60 * 60) ||
      !X509_time_adj_ex(X509_getm_notAfter(cert.get()), subject.validDays, 0, nullptr))
    return nullptr;
  // This name belongs to the certificate and is edited in place, so it needs no setter and must
  // not be freed.
  X509_NAME* name = X509_get_subject_name(cert.get());
  if (X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_UTF8,
                                 reinterpret_cast<const unsigned char*>(subject.commonName.c_str()), -1, -1, 0) != 1)
    return nullptr;
  if (X509_set_pubkey(cert.get(), key) != 1) return nullptr;
  return cert;
}

PKey ReadKey(const std::string& pem) {
  // The BIO reads the string's memory without copying it, so pem has to outlive the BIO.
  Bio bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())));
  return bio ? PKey(PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr)) : nullptr;
}

Cert ReadCert(const std::string& pem) {
  Bio bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())));
  return bio ? Cert(PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr)) : nullptr;
}

}  // namespace

std::optional<PemCertificate> CreateCertificateAuthority(const CertificateSubject& subject) {
  PKey key = NewKey();
  if (!key) return std::nullopt;
  Cert cert = NewCertificate(subject, key.get());
  if (!cert) return std::nullopt;
  // Issuer and subject are the same name, as a self-signed root needs.
  if (X509_set_issuer_name(cert.get(), X509_get_subject_name(cert.get())) != 1) return std::nullopt;
  // A path length of 0 lets this authority sign server certificates but no further authorities.
  // The key identifier is needed later: issued certificates copy it as their authority key
  // identifier.
  if (!AddExtension(cert.get(), cert.get(), NID_basic_constraints, "critical,CA:TRUE,pathlen:0") ||
      !AddExtension(cert.get(), cert.get(), NID_key_usage, "critical,keyCertSign,cRLSign") ||
      !AddExtension(cert.get(), cert.get(), NID_subject_key_identifier, "hash"))
    return std::nullopt;
  // Signing comes last because the signature covers all the fields and extensions. It returns the
  // signature's length, so failure is zero or less.
  if (X509_sign(cert.get(), key.get(), EVP_sha256()) <= 0) return std::nullopt;
  return ToPem(cert.get(), key.get());
}

std::optional<PemCertificate> IssueServerCertificate(const PemCertificate& ca, const CertificateSubject& subject) {
  PKey caKey = ReadKey(ca.privateKeyPem);
  Cert caCert = ReadCert(ca.certificatePem);
  PKey key = NewKey();
  if (!caKey || !caCert || !key) return std::nullopt;
  Cert cert = NewCertificate(subject, key.get());
  if (!cert) return std::nullopt;
  if (X509_set_issuer_name(cert.get(), X509_get_subject_name(caCert.get())) != 1) return std::nullopt;
  std::string names;
  // Builds OpenSSL's list syntax: one address a and one host b give "IP:a,DNS:b".
  for (const auto& ip : subject.ipAddresses) names += (names.empty() ? "IP:" : ",IP:") + ip;
  for (const auto& dns : subject.dnsNames) names += (names.empty() ? "DNS:" : ",DNS:") + dns;
  // TLS clients match the alternative names, so a certificate without one is refused here.
  if (names.empty()) return std::nullopt;
  if (!AddExtension(cert.get(), caCert.get(), NID_basic_constraints, "critical,CA:FALSE") ||
      !AddExtension(cert.get(), caCert.get(), NID_key_usage, "critical,digitalSignature,keyEncipherment") ||
      !AddExtension(cert.get(), caCert.get(), NID_ext_key_usage, "serverAuth") ||
      !AddExtension(cert.get(), caCert.get(), NID_subject_key_identifier, "hash") ||
      !AddExtension(cert.get(), caCert.get(), NID_authority_key_identifier, "keyid:always") ||
      !AddExtension(cert.get(), caCert.get(), NID_subject_alt_name, names))
    return std::nullopt;
  // Signed with the authority's key, while the certificate carries the new server key.
  if (X509_sign(cert.get(), caKey.get(), EVP_sha256()) <= 0) return std::nullopt;
  return ToPem(cert.get(), key.get());
}

}  // namespace engine
