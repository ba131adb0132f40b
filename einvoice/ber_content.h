#pragma once

#include <optional>

#include <QByteArray>

namespace creavelt {

// The embedded content of a PKCS#7 / CMS signed-data envelope in DER or BER (definite or
// indefinite lengths, the content whole or in chunks), found by walking the envelope's
// outer elements only. Nothing when the bytes are anything else (another content type,
// detached content, an unexpected shape): the caller then decodes the envelope in full.
//
// Written over libcrypto's element reader (ASN1_get_object) because a full decode, which
// parses every certificate and signer of the envelope, costs far more than the invoice's
// own XML parse; the signature is not checked either way.
std::optional<QByteArray> embeddedSignedContent(const QByteArray& envelope);

}  // namespace creavelt
