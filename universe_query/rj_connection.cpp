// A universe's connection settings: the stored fields decoded and decrypted
// with the platform's deployment library, and the user's own database logon.
#include "com/com.h"
#include "lqtools/exception.h"
#include "session/text_conversion.h"
#include "tessaran/rj_proxy.h"
#include "universe_query/rj_proxy_impl.h"
#include "zqdeploy/zqdeploy.h"

namespace {

// Decodes one stored field with the codec the mode selects, decrypts it and
// keeps what lies before the first NUL. Throws the library's exceptions.
zq_utf8string DecodeField(const ucs2string& stored, uint32_t mode, const Deploy::Crypto::Engine_Base& engine) {
  // The stored UCS-2 text is decoded in its UTF-8 form.
  const std::string text = stored.toUtf8().str();
  std::string bytes;
  if (mode == Deploy::Crypto::MODE_BASE64) {
    // Base64 text comes in groups of 4 characters, each giving the byte count decode_block
    // returns, at most 3; so 8 characters give at most 6 bytes.
    if (text.size() % 4 != 0) throw Deploy::Codec::InvalidEncodedData();
    for (std::size_t i = 0; i < text.size(); i += 4) {
      unsigned char group[3];
      const std::size_t n = Deploy::Codec::Base64::decode_block(text.data() + i, group);
      bytes.append(reinterpret_cast<const char*>(group), n);
    }
  } else {
    // The other codec carries state from one character to the next; a byte is appended only when
    // decode_char reports one complete.
    unsigned char state = 0, byte = 0;
    for (const char c : text) {
      if (Deploy::Codec::LetVis::decode_char(c, state, byte)) bytes += static_cast<char>(byte);
    }
  }
  // decrypt writes as many bytes as it reads, into a buffer of the same size.
  std::string clear(bytes.size(), '\0');
  engine.decrypt(reinterpret_cast<const unsigned char*>(bytes.data()), reinterpret_cast<unsigned char*>(&clear[0]),
                 bytes.size());
  // Only what precedes the first NUL is kept; with no NUL, the whole clear text is kept.
  const std::size_t nul = clear.find('\0');
  if (nul != std::string::npos) clear.resize(nul);
  // The decoded cipher bytes are overwritten before they are freed.
  std::fill(bytes.begin(), bytes.end(), '\0');
  return zq_utf8string(std::move(clear));
}

}  // namespace

int RJProxy::GetUniverseConnection(NXSession* session, const Universe& universe, UnvConnection& connection,
                                   zq_utf8string& err) {
  return impl->run(err, "RJProxy::GetUniverseConnection", 117, [&]() -> int {
    const zq_utf8string id = universe.getUniverseIE();
    RJ_Connection record;
    // A negative code stops here with message 106 naming the universe, and the code is returned as
    // it is.
    const int32_t code = impl->rjServer->getConnection(id, record);
    if (code < 0) {
      PXLogError(16, "RJProxyImpl::GetUniverseConnection", "Could not get universe connection %s", id.c_str());
      err = impl->message(106, &id);
      return code;
    }
    // Text 1 holds the factory name and text 0 its variant; texts 2 and 3 are encrypted and go
    // through DecodeField.
    connection.factoryName = record.texts[1].toUtf8();
    connection.factoryVariant = record.texts[0].toUtf8();
    Deploy::Crypto::Factory factory;
    // Mode 0 is set before make, and the same mode picks the codec in DecodeField.
    factory.mode = 0;
    const std::unique_ptr<Deploy::Crypto::Engine_Base> engine = factory.make();
    if (!engine) throw std::runtime_error("no deployment engine");
    connection.jobSpec = DecodeField(record.texts[2], factory.mode, *engine);
    connection.propertySpec = DecodeField(record.texts[3], factory.mode, *engine);
    connection.propertyText = record.texts[4].toUtf8();
    connection.extraA = record.texts[5].toUtf8();
    connection.extraB = record.texts[6].toUtf8();
    // Cleared first, so a connection without a database user keeps no earlier logon.
    connection.dbUser.clear();
    connection.dbPassword.clear();
    if (session != nullptr) {
      CComPtr<ISEnterpriseSession> enterprise;
      // A session with no enterprise session fails with tools exception 136; a missing user record
      // only leaves the logon empty.
      if (!session->GetEnterpriseSession(&enterprise) || !enterprise)
        throw ToolsException(136, SAExceptionThrowSiteInfo("rjproxy", 977), "");
      CComPtr<ISUserInfo> user;
      if (SUCCEEDED(enterprise->get_UserInfo(&user)) && user) {
        CComBSTR dbUser;
        if (SUCCEEDED(user->get_Attribute(CComBSTR(u"DBUSER"), &dbUser))) {
          const zq_utf8string userText = WideToUtf8(dbUser);
          // The user is set only when non-empty, and the password with it; the password stays
          // empty when it cannot be read.
          if (!userText.empty()) {
            connection.dbUser = userText;
            CComBSTR dbPassword;
            if (FAILED(user->get_Attribute(CComBSTR(u"DBPASS"), &dbPassword))) dbPassword.Empty();
            connection.dbPassword = WideToUtf8(dbPassword);
          }
        }
      }
    }
    return 0;
  });
}
