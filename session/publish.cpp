// Publishing a document the host produced into a corporate folder or the
// user's own folders: the target folder, the check for an object of the same
// kind already standing there, the new object, its content and the commit,
// then the categories as a second commit. The object creation, the content
// storage and the attached files are shared with the inbox publishing.
//
// Every change stays pending in the collection that holds the object until
// its commit: a failure before it leaves the repository as it was.
#include <cstring>
#include <limits>
#include <string>

#include "lqtools/catalogue.h"
#include "lqtools/number_text.h"
#include "lqtools/text.h"
#include "lqxmlparser/xml_factory.h"
#include "session/frs_file_manager.h"
#include "session/query_literal.h"
#include "session/session_process.h"
#include "session/ssafe_array.h"
#include "session/store_query.h"
#include "session/text_conversion.h"
#include "tessaran/nxsession.h"

using session_core::LogError;
using session_query::CountedQuery;
using session_query::DoubledQuotes;
using session_query::ItemAt;

namespace {

constexpr int32_t kNewDocumentId = -1;
constexpr int32_t kCorporateRootId = 23;
constexpr int kMessageObjectExists = 141;
constexpr int kMessageDocumentNotFound = 135;

// Where a publishing member differs: the name in its log texts (the refusals
// of the corporate member carry an old misspelling of it), the flag of the
// file add, and whether a byte array that cannot be made is logged.
struct TargetTraits {
  const char* member;
  const char* refusalMember;
  LONG fileAddFlag;
  bool logsArrayFailure;
};

// A template only so that it can take the session's own (private) enumeration.
template <class Target>
TargetTraits TraitsOf(Target target) {
  switch (target) {
    case Target::Corporate:
      return {"PublishAsCorporateDocument", "PulishAsCorporateDocument", 1, false};
    case Target::Personal:
      return {"PublishAsPersonalDocument", "PublishAsPersonalDocument", -1, true};
    case Target::Inbox:
      break;
  }
  return {"PublishToUsersInbox", "PublishToUsersInbox", -1, true};
}

// "<step> in <member>": the form of every context text of these members.
zq_utf8string In(const char* step, const char* member) { return zq_utf8string(step) + " in " + member; }

zq_utf8string Decimal(int32_t value) { return zq_utf8string(std::to_string(value)); }

// The parent of the corporate folder a new document goes to: the object
// whose id the folder text reads as, else the top-level corporate folder of
// that name. The caller has cleaned the text.
bool CorporateFolderId(ISInfoStore* store, const zq_utf8string& folder, int32_t& parentId,
                       zq_utf8string& err) {
  const char* member = "PublishAsCorporateDocument";
  const zq_utf8string refusal = "invalid folder name in PulishAsCorporateDocument";
  if (folder.empty()) {
    LogError(refusal);
    return false;
  }
  const zq_utf8string queryFailed = In("query  folder failed", member);
  const zq_utf8string countFailed = In("get info object count failed", member);
  CComPtr<ISInfoObjects> found;
  LONG count = 0;
  const int32_t byId = px_atol(folder);
  if (byId != 0) {
    const zq_utf8string byIdQuery = "select SI_ID from ci_infoobjects where SI_ID = " + Decimal(byId);
    if (!CountedQuery(store, byIdQuery.c_str(), queryFailed.c_str(), countFailed.c_str(), found, count,
                      err)) {
      return false;
    }
  }
  if (count < 1) {
    const zq_utf8string byName =
        "select SI_ID, SI_NAME, SI_PARENTID from ci_infoobjects where SI_PARENTID = " +
        Decimal(kCorporateRootId) + " AND SI_NAME = '" + DoubledQuotes(folder) + "'";
    if (!CountedQuery(store, byName.c_str(), queryFailed.c_str(), countFailed.c_str(), found, count, err)) {
      return false;
    }
  }
  if (count < 1) {
    LogError(refusal);
    return false;
  }
  CComPtr<ISInfoObject> item;
  if (!ItemAt(found, 1, item)) return NXSession::HandleError(In("get info object item failed", member), err);
  LONG id = 0;
  if (FAILED(item->get_ID(&id))) {
    return NXSession::HandleError(In("get info object CUID failed", member), err);
  }
  parentId = id;
  return true;
}

// The parent of a stored document that is published again. A document that
// no longer exists is refused: publishing it would make a new object outside
// any folder.
bool StoredDocumentParentId(ISInfoStore* store, const char* member, const zq_utf8string& locale,
                            int32_t docId, int32_t& parentId, zq_utf8string& err) {
  CComPtr<ISInfoObjects> found;
  LONG count = 0;
  const zq_utf8string query = "select SI_PARENTID, SI_ID from ci_infoobjects where si_id = " + Decimal(docId);
  if (!CountedQuery(store, query.c_str(), In("query  document failed", member).c_str(),
                    In("get document count failed", member).c_str(), found, count, err)) {
    return false;
  }
  if (count < 1) {
    zq_utf8string message;
    get_msg_locale("toolsmsg", locale, kMessageDocumentNotFound, message);
    PXFormatMessage(message, Decimal(docId));
    err = message;
    LogError(In("can not find the document", member));
    return false;
  }
  CComPtr<ISInfoObject> item;
  if (!ItemAt(found, 1, item)) return NXSession::HandleError(In("get document item failed", member), err);
  LONG id = 0;
  if (FAILED(item->get_ParentID(&id))) {
    return NXSession::HandleError(In("get document parent ID failed", member), err);
  }
  parentId = id;
  return true;
}

// Sets one property of an object from a VARIANT; false when the SDK refused.
bool SetProperty(ISInfoObject* object, const char* name, const VARIANT& value) {
  return SUCCEEDED(object->SetPropertyValue(CComBSTR(name), value));
}

// A new VT_UI1 array (lower bound 0) holding the content's bytes, or null
// when it cannot be made. The array is filled while the byte-array wrapper
// holds it locked.
SAFEARRAY* NewByteArray(const zq_utf8string& content) {
  if (content.length() > std::numeric_limits<ULONG>::max()) return nullptr;
  SAFEARRAYBOUND bound{static_cast<ULONG>(content.length()), 0};
  return SafeArrayCreate(VT_UI1, 1, &bound);
}

}  // namespace

// ---- Publish ------------------------------------------------------------------------------

bool NXSession::PublishAsCorporateDocument(zq_utf8string content, Document& doc, zq_utf8string categories,
                                           bool overwrite, const AnalyticExportInfo& info,
                                           zq_utf8string& err) {
  return _publishDocument(PublishTarget::Corporate, content, doc, categories, overwrite, info, err);
}

bool NXSession::PublishAsPersonalDocument(zq_utf8string content, Document& doc, zq_utf8string categories,
                                          bool overwrite, const AnalyticExportInfo& info,
                                          zq_utf8string& err) {
  return _publishDocument(PublishTarget::Personal, content, doc, categories, overwrite, info, err);
}

bool NXSession::_publishDocument(PublishTarget target, const zq_utf8string& content, Document& doc,
                                 const zq_utf8string& categories, bool overwrite,
                                 const AnalyticExportInfo& info, zq_utf8string& err) {
  const TargetTraits traits = TraitsOf(target);
  const bool corporate = target == PublishTarget::Corporate;
  if (!_checkSessionValid(err) || !_checkInfoStore(err)) return false;

  int32_t parentId = 0;
  if (doc.id != kNewDocumentId) {
    if (!StoredDocumentParentId(m_infoStore, traits.member, m_locale, doc.id, parentId, err)) return false;
  } else if (corporate) {
    Clean(doc.folder);
    if (!CorporateFolderId(m_infoStore, doc.folder, parentId, err)) return false;
  } else {
    Clean(doc.folder);
    if (!doc.folder.empty()) {
      // A folder given by id is taken as it stands; the commit fails when no
      // such object exists.
      parentId = px_atol(doc.folder);
      if (parentId == 0) {
        LogError("invalid parent folder");
        return false;
      }
    } else {
      CComPtr<ISInfoObject> favorites;
      if (!_getUserPersonalFolder(RepoTypePersonal, false, &favorites, "", err)) return false;
      LONG id = 0;
      if (favorites == nullptr || FAILED(favorites->get_ID(&id))) {
        return HandleError(In("get personal folder ID", traits.member), err);
      }
      parentId = id;
    }
  }

  // The corporate member also reads "|0" as no categories.
  CComPtr<ISInfoObjects> categoryCollection;
  const bool hasCategories = !categories.empty() && !(corporate && categories == "|0");
  if (hasCategories && _getCategoryByIDList(categories, &categoryCollection, err) &&
      categoryCollection == nullptr) {
    LogError(In("invalid category path", traits.refusalMember));
    return false;
  }

  CComBSTR progId;
  if (!_getProgIDFromDocType(doc.docType, progId)) {
    LogError(In("invalid doc type", traits.refusalMember));
    return false;
  }

  CComPtr<ISInfoObject> existing;
  if (!_checkOverwrite(progId, doc, parentId, overwrite ? 1 : 0, &existing, err)) return false;

  CComPtr<ISInfoObject> object;
  CComPtr<ISInfoObjects> collection;
  const bool reused = existing != nullptr;
  if (reused) {
    object = existing;
    if (FAILED(object->get_ParentInfoObjects(&collection)) || collection == nullptr) {
      return HandleError(In("getting parent info object failed", traits.member), err);
    }
  } else if (!_createNewInfoObject(progId, parentId, doc, &object, &collection, err, false)) {
    return false;
  }

  if (!_storeContent(target, object, content, doc, info, reused, err)) return false;
  if (FAILED(m_infoStore->Commit(collection))) return HandleError(In("Commit failed", traits.member), err);

  LONG newId = 0;
  if (FAILED(object->get_ID(&newId))) {
    return HandleError(In("get new info object id failed", traits.member), err);
  }
  doc.id = newId;

  if (categoryCollection == nullptr) return true;
  return _addDocumentToCategories(corporate ? RepoTypeCorporate : RepoTypePersonal, categoryCollection,
                                  object, err);
}

// ---- The steps ----------------------------------------------------------------------------

bool NXSession::_checkOverwrite(OLECHAR* progId, Document& doc, int32_t parentId, int32_t overwrite,
                                ISInfoObject** existing, zq_utf8string& err) {
  if (existing != nullptr) *existing = nullptr;
  if (!_checkInfoStore(err)) return false;
  // A stored document is looked up by id alone; a new one by name, folder
  // and kind.
  zq_utf8string query = "select SI_ID, SI_PARENTID, SI_PROGID, SI_FILES, SI_DATA from ci_infoobjects where ";
  if (doc.id >= 1) {
    query += "SI_ID = " + Decimal(doc.id);
  } else {
    query += "SI_NAME = '" + DoubledQuotes(doc.name) + "' AND SI_PARENTID = " + Decimal(parentId) +
             " AND SI_PROGID = '" + WideToUtf8(progId) + "'";
  }
  CComPtr<ISInfoObjects> found;
  LONG count = 0;
  if (!CountedQuery(m_infoStore, query.c_str(), "query info object failed in _checkOverwrite",
                    "get info object count failed in _checkOverwrite", found, count, err)) {
    return false;
  }
  if (count < 1) return true;
  if (overwrite == 0) {
    zq_utf8string message;
    get_msg_locale("toolsmsg", m_locale, kMessageObjectExists, message);
    err = message;
    return false;
  }
  CComPtr<ISInfoObject> item;
  if (!ItemAt(found, 1, item)) return HandleError("get info object item failed in _checkOverwrite", err);
  // Only texts that were given replace the stored ones.
  if (px_strcmp(doc.description, "") != 0) item->put_Description(CComBSTR(doc.description.c_str()));
  if (px_strcmp(doc.keywords, "") != 0) item->put_Keywords(CComBSTR(doc.keywords.c_str()));

  if (doc.docType != DocTypeAnalytic) {
    // The content becomes the object's only file. Deleted files keep their
    // places until the commit, so deleting 1..count removes them all.
    CComPtr<ISFiles> files;
    if (FAILED(item->get_Files(&files)) || files == nullptr) {
      return HandleError("get files failed in _checkOverwrite", err);
    }
    LONG fileCount = 0;
    if (FAILED(files->get_Count(&fileCount))) {
      return HandleError("get file count failed in _checkOverwrite", err);
    }
    for (LONG i = 1; i <= fileCount; ++i) {
      if (FAILED(files->Delete(CComVariant(i)))) {
        return HandleError("delete file failed in _checkOverwrite", err);
      }
    }
  }
  if (existing != nullptr) *existing = item.Detach();
  return true;
}

bool NXSession::_createNewInfoObject(OLECHAR* progId, int32_t parentId, Document& doc, ISInfoObject** object,
                                     ISInfoObjects** collection, zq_utf8string& err, bool inboxTitle) {
  if (object != nullptr) *object = nullptr;
  if (collection != nullptr) *collection = nullptr;
  // Both out-parameters are needed: the caller commits the collection.
  if (object == nullptr || collection == nullptr) {
    return HandleError("query interface failed in _createNewInfoObject", err);
  }
  if (!_checkInfoStore(err)) return false;
  CComPtr<ISPluginMgr> plugins;
  if (FAILED(m_infoStore->get_PluginMgr(&plugins)) || plugins == nullptr) {
    return HandleError("get plug in manager failed in _createNewInfoObject", err);
  }
  CComPtr<ISPluginInfo> plugin;
  if (FAILED(plugins->get_PluginInfo(CComVariant(progId), &plugin)) || plugin == nullptr) {
    return HandleError("get plug in info failed in _createNewInfoObject", err);
  }
  CComPtr<ISInfoObjects> created;
  if (FAILED(m_infoStore->NewInfoObjectCollection(&created)) || created == nullptr) {
    return HandleError("create new info object collection failed in _createNewInfoObject", err);
  }
  CComPtr<ISInfoObject> added;
  if (FAILED(created->Add(plugin, &added)) || added == nullptr) {
    return HandleError("add object to info object collection failed in _createNewInfoObject", err);
  }
  if (FAILED(added->put_ParentID(parentId))) {
    return HandleError("set parent ID failed in _createNewInfoObject", err);
  }
  zq_utf8string title = doc.name;
  if (inboxTitle) {
    // The new object's id is known before the commit.
    LONG id = 0;
    if (FAILED(added->get_ID(&id))) return HandleError("get object ID failed in _createNewInfoObject", err);
    title += ":" + Decimal(id);
  }
  if (FAILED(added->put_Title(CComBSTR(title.c_str())))) {
    return HandleError("put title failed in _createNewInfoObject", err);
  }
  if (FAILED(added->put_Description(CComBSTR(doc.description.c_str())))) {
    return HandleError("put description failed in _createNewInfoObject", err);
  }
  if (!SetProperty(added, "SI_KEYWORD", CComVariant(doc.keywords.c_str()))) {
    return HandleError("put keyword failed in _createNewInfoObject", err);
  }
  *object = added.Detach();
  *collection = created.Detach();
  return true;
}

bool NXSession::_storeContent(PublishTarget target, ISInfoObject* object, const zq_utf8string& content,
                              const Document& doc, const AnalyticExportInfo& info, bool reused,
                              zq_utf8string& err) {
  const TargetTraits traits = TraitsOf(target);
  if (doc.docType == DocTypeAnalytic) {
    // The content is text: a property, with the attached files beside it.
    CComVariant data(content.c_str());
    if (!SetProperty(object, "SI_DATA", data)) {
      return HandleError(In("add SI_DATA content failed", traits.member), err);
    }
    setOLAPProperties(object, data.bstrVal, err);
    if (!SetProperty(object, "SI_FORMAT", CComVariant(doc.ext.c_str()))) {
      return HandleError(In("add SI_FORMAT content failed", traits.member), err);
    }
    if (!SetProperty(object, "SI_UNV_BASED", CComVariant(info.IsUnvBased()))) {
      return HandleError(In("set UNV_BASED flag", traits.member), err);
    }
    if (!info.HasAttachedFiles()) return true;
    return publishAttachedFiles(object, reused, info.GetAttachedFiles(), err);
  }

  // Every other kind: the content's bytes, exactly as many as it has, become
  // the object's file.
  CComPtr<ISFiles> files;
  if (FAILED(object->get_Files(&files)) || files == nullptr) {
    return HandleError(In("get files failed", traits.member), err);
  }
  CComVariant bytes;
  bytes.parray = NewByteArray(content);
  if (bytes.parray == nullptr) {
    if (traits.logsArrayFailure) LogError(In("Can not create safe array", traits.member));
    return false;
  }
  bytes.vt = VT_ARRAY | VT_UI1;  // the VARIANT frees the array when it goes
  HRESULT added = S_OK;
  {
    // Locked from its filling to the end of the add; unlocked before it is freed.
    SSafeArray<unsigned char> locked(bytes.parray);
    if (!content.empty()) std::memcpy(locked.array->pvData, content.data(), content.length());
    CComPtr<ISFile> file;
    added = files->Add(bytes, traits.fileAddFlag, CComVariant(), &file);
  }
  if (FAILED(added)) return HandleError(In("add file failed", traits.member), err);
  return true;
}

void NXSession::setOLAPProperties(ISInfoObject* object, OLECHAR* content, zq_utf8string& err) {
  zq_xml::XMLDocument view = zq_xml::XMLFactory::createDOMDocument();
  // Content that does not parse has no view, and so no instance id.
  view.parse(WideToUtf8(content));
  const zq_xml::XMLNodeList views = view.getElementsByTagName("jxpView");
  const zq_xml::XMLElement* first = views.empty() ? nullptr : views.front()->toElement();
  if (first != nullptr) {
    zq_utf8string instance;
    first->getAttribute("instance", instance);
    if (!SetProperty(object, "SI_INSTANCE_ID", CComVariant(px_atof(instance)))) {
      HandleError("failed to set instance id on info object", err);
    }
  }
  view.release();
}

bool NXSession::publishAttachedFiles(ISInfoObject* object, bool modify,
                                     const std::vector<zq_utf8string>& paths, zq_utf8string& err) {
  infostorhelper::FRSFileManager fileManager;
  // A republished object keeps its files' places: path k replaces file k.
  // Paths beyond the files it has are added as new files.
  LONG stored = 0;
  if (modify) {
    CComPtr<ISFiles> files;
    if (object == nullptr || FAILED(object->get_Files(&files)) || files == nullptr ||
        FAILED(files->get_Count(&stored))) {
      return HandleError("ModifyFile failed in publishAttachedFiles", err);
    }
  }
  int index = 1;
  for (const zq_utf8string& path : paths) {
    if (modify && index <= stored) {
      if (FAILED(fileManager.ModifyFile(object, index, path, err))) {
        return HandleError("ModifyFile failed in publishAttachedFiles", err);
      }
    } else if (FAILED(fileManager.AddFile(object, path, err))) {
      return HandleError("AddFile failed in publishAttachedFiles", err);
    }
    ++index;
  }
  return true;
}

bool NXSession::_addDocumentToCategories(RepoType /*repoType*/, ISInfoObjects* categories,
                                         ISInfoObject* document, zq_utf8string& err) {
  if (!_checkInfoStore(err)) return false;
  LONG documentId = 0;
  if (document == nullptr || FAILED(document->get_ID(&documentId))) {
    return HandleError("get ID failed in _addDocumentToCategories", err);
  }
  LONG count = 0;
  if (categories == nullptr || FAILED(categories->get_Count(&count))) {
    return HandleError("get infoobject count failed in _addDocumentToCategories", err);
  }
  for (LONG i = 1; i <= count; ++i) {
    CComPtr<ISInfoObject> item;
    if (!ItemAt(categories, i, item)) {
      return HandleError("get category item in _addDocumentToCategories", err);
    }
    // The lists change in memory; the commit below stores them together.
    CComPtr<ISObjectRelativeIDs> documents;
    if (CComQIPtr<ISCorporateCategory> corporate(item.p); corporate != nullptr) {
      if (FAILED(corporate->get_Documents(&documents)) || documents == nullptr) {
        return HandleError("get corporateCategoryIDs failed in _addDocumentToCategories", err);
      }
    } else if (CComQIPtr<ISPersonalCategory> personal(item.p); personal != nullptr) {
      if (FAILED(personal->get_Documents(&documents)) || documents == nullptr) {
        return HandleError("get PersonalCategoryIDs failed in _addDocumentToCategories", err);
      }
    } else {
      continue;  // an id of something that is no category files nothing
    }
    documents->Add(documentId);
  }
  if (FAILED(m_infoStore->Commit(categories))) {
    return HandleError("Commit failed in _addDocumentToCategories", err);
  }
  return true;
}
