/*
 * Serves each simulated operation. Every public method runs its body through run, which turns a
 * thrown Failure, an allocation failure or any other exception into a Reply status and message.
 * Most operations first check that an instance is open, when the options ask for one, and check
 * the token mode. They then read the request texts and work on a local OpenDocument taken from the
 * session table by its token. They store it back with replace, whose returned token the answer
 * carries. Saved documents, the list of saves and the next-id counter are shared under
 * saved_mutex_, and document lookups search the saved documents before the store.
 */
#include "report_sim/server.h"

#include <new>
#include <utility>

#include "report_sim/answers.h"
#include "report_sim/requests.h"
#include "report_sim/text.h"

namespace report_sim {

namespace {

// Runs one operation: its answer, or the failure it ended with.
template <typename Operation>
Reply run(Operation&& operation) {
  try {
    // The answer text travels with kOk, and a Failure keeps its own status and message.
    return Reply{static_cast<std::uint32_t>(Status::kOk), operation()};
  } catch (const Failure& failure) {
    return Reply{static_cast<std::uint32_t>(failure.status()), failure.what()};
  } catch (const std::bad_alloc&) {
    return Reply{static_cast<std::uint32_t>(Status::kInternal), "Out of memory"};
  } catch (const std::exception& error) {
    return Reply{static_cast<std::uint32_t>(Status::kInternal),
                 std::string("Internal error: ") + error.what()};
  }
}

void check_token_mode(std::uint32_t mode) {
  // Modes 0, 1 and 2 are accepted, and anything above them is a bad request.
  if (mode > 2) throw Failure(Status::kBadRequest, "Unknown token mode " + std::to_string(mode));
}

void check_save_type(std::uint32_t type) {
  if (type != 0)
    throw Failure(Status::kNotSupported, "Save type " + std::to_string(type) + " is not supported");
}

void apply_properties(Document& document, const std::vector<Property>& properties) {
  // Properties are set in request order, so a name that appears twice is set last by its final
  // occurrence.
  for (const Property& property : properties) document.set_property(property);
}

// The name a saved document goes by: its "name" property, else its "title",
// else the name it had (which may be empty until the document has an id).
void name_from_properties(Document& document) {
  // Title is scanned first and name second, so a non-empty name overrides a title; within a pass
  // the last match wins. Options and empty values are skipped. For example, title "Q1" with name
  // "Sales" gives "Sales".
  for (const char* wanted : {"title", "name"}) {
    for (const Property& property : document.properties) {
      if (!property.is_option && property.name == wanted && !property.value.empty())
        document.name = property.value;
    }
  }
}

std::string wrapped(const char* root, const std::string& token, const std::string& body) {
  // For example, root "OPENDOCUMENT" yields the opening tag, the token element, the body and the
  // closing tag, in that order.
  return std::string("<") + root + ">" + doc_token_element(token) + body + "</" + root + ">";
}

}  // namespace

// A null store becomes an empty DocumentStore, so store_ is never null, and ids for saved
// documents start at first_saved_document_id.
Server::Server(std::shared_ptr<const DocumentStore> store, ServerOptions options)
    : store_(store ? std::move(store) : std::make_shared<const DocumentStore>()),
      options_(options),
      sessions_(options.max_open_documents, options.document_token_prefix),
      next_document_id_(options.first_saved_document_id) {}

void Server::require_instance() const {
  // The check applies only when the options demand an instance.
  if (options_.require_instance && !sessions_.has_instance()) {
    throw Failure(Status::kNoInstance, "No server instance is open");
  }
}

// The search runs in four steps: saved documents by id, the store by id, saved documents by name,
// then the store by name. A saved document therefore shadows a stored one with the same id. The
// lock covers only the map accesses and is released around the store calls.
std::shared_ptr<const Document> Server::find_document(std::int32_t id, const std::string& name) const {
  {
    std::lock_guard<std::mutex> lock(saved_mutex_);
    const auto it = saved_.find(id);
    if (it != saved_.end()) return it->second;
  }
  if (auto stored = store_->document(id)) return stored;
  {
    std::lock_guard<std::mutex> lock(saved_mutex_);
    for (const auto& entry : saved_) {
      if (entry.second->name == name) return entry.second;
    }
  }
  return store_->document_named(name);
}

void Server::give_id(Document& document) {
  // A document that already has an id keeps it; the counter advances under the saved map's mutex,
  // so concurrent saves draw distinct ids.
  if (document.id != 0) return;
  std::lock_guard<std::mutex> lock(saved_mutex_);
  document.id = next_document_id_++;
}

void Server::keep_saved(const Document& document) {
  std::lock_guard<std::mutex> lock(saved_mutex_);
  // An immutable copy is kept, and saving again under the same id replaces the entry, while
  // pointers handed out earlier still hold the older copy.
  saved_[document.id] = std::make_shared<const Document>(document);
}

void Server::record(SaveRecord save) {
  std::lock_guard<std::mutex> lock(saved_mutex_);
  // Saves are kept in the order they are recorded, including temporary saves and sends.
  saves_.push_back(std::move(save));
}

void Server::set_repository_hook(RepositoryHook hook) { repository_hook_ = std::move(hook); }

std::int32_t Server::to_repository(const std::string& sessionKey, const SaveRecord& save,
                                   const Document& document) {
  // With no hook, 0 comes back, which callers treat as the repository giving no id.
  if (!repository_hook_) return 0;
  RepositoryEntry entry;
  entry.kind = save.kind;
  entry.document_id = document.id;
  entry.name = document.name;
  for (const Property& property : document.properties) {
    // The last non-option "description" property wins.
    if (!property.is_option && property.name == "description") entry.description = property.value;
  }
  entry.domain = save.domain;
  entry.recipients = save.recipients;
  // An empty session key falls back to the most recent instance.
  entry.session = sessionKey.empty() ? sessions_.latest_instance() : sessionKey;
  // The repository receives only the report section.
  entry.content = document_sections(document, {OutputItem::kReport});
  try {
    return repository_hook_(entry);
  } catch (const Failure&) {
    throw;
  } catch (const std::exception& error) {
    throw Failure(Status::kInternal, std::string("The repository refused the document: ") + error.what());
  }
}

std::string Server::save_to_repository(const std::string& sessionKey, const std::string& docToken,
                                       OpenDocument& opened, SaveRecord save) {
  // Properties and the name are settled before the hook is called, so the repository sees the new
  // name.
  apply_properties(opened.document, save.properties);
  name_from_properties(opened.document);
  // What was answered is the saved document's previous choice: later opens
  // show the rows it chose.
  for (DataProvider& provider : opened.document.data_providers) {
    for (Prompt& prompt : provider.prompts) {
      const auto answered = opened.prompt_answers.find(prompt.id);
      if (answered != opened.prompt_answers.end()) prompt.previous = answered->second;
    }
  }
  // The repository names a new document: its object's id is the one later
  // opens ask for.
  const std::int32_t stored = to_repository(sessionKey, save, opened.document);
  // The repository's id is taken only for a document without one; otherwise give_id keeps the
  // existing id or, when both are 0, draws from the counter.
  if (opened.document.id == 0 && stored != 0) opened.document.id = stored;
  give_id(opened.document);
  // For example, a nameless document given id 5 becomes "Document 5".
  if (opened.document.name.empty()) opened.document.name = "Document " + std::to_string(opened.document.id);
  // The session copy is replaced before the document is kept, and the token returned here is the
  // one the answer carries.
  const std::string token = sessions_.replace(docToken, opened);
  keep_saved(opened.document);
  // The record gets the final id and name, which may have been assigned just above.
  save.document_id = opened.document.id;
  save.document_name = opened.document.name;
  record(std::move(save));
  return wrapped("DOCUMENTSAVED", token, document_sections(opened.document, {OutputItem::kDocumentId}));
}

std::vector<SaveRecord> Server::saves() const {
  std::lock_guard<std::mutex> lock(saved_mutex_);
  return saves_;
}

std::shared_ptr<const Document> Server::saved_document(std::int32_t id) const {
  std::lock_guard<std::mutex> lock(saved_mutex_);
  const auto it = saved_.find(id);
  // Only saved documents are searched, and an unknown id gives null.
  return it != saved_.end() ? it->second : nullptr;
}

Reply Server::initInstance(const std::string& userInfo) {
  return run([&] {
    // The instance is opened under the session id taken from the user info text.
    sessions_.open_instance(read_user_info(userInfo));
    return std::string("<INSTANCE STATUS=\"open\"/>");
  });
}

Reply Server::closeInstance(const std::string& sessionKey) {
  return run([&] {
    // A failed close is reported as kNoInstance when no key was given, and as kNotFound otherwise.
    if (!sessions_.close_instance(sessionKey)) {
      if (sessionKey.empty()) throw Failure(Status::kNoInstance, "No server instance is open");
      throw Failure(Status::kNotFound, "No server instance for this session key");
    }
    return std::string("<INSTANCE STATUS=\"closed\"/>");
  });
}

Reply Server::openDocumentMDP(const std::string&, std::uint32_t tokenMode, const std::string& docSpec,
                              const std::string& outputMode) {
  return run([&] {
    require_instance();
    check_token_mode(tokenMode);
    const DocSpec doc_spec = read_doc_spec(docSpec);
    const std::vector<OutputItem> items = read_output_mode(outputMode);
    // This fails only when all four lookup steps find nothing.
    const std::shared_ptr<const Document> found = find_document(doc_spec.id, doc_spec.name);
    if (!found) {
      throw Failure(Status::kNotFound,
                    "Document " + std::to_string(doc_spec.id) + " (" + doc_spec.name + ") not found");
    }
    // The session gets its own copy with no prompt answers, so later commands never touch the
    // saved or stored document.
    OpenDocument opened{*found, {}};
    const std::string token = sessions_.open(opened);
    return wrapped("OPENDOCUMENT", token, document_sections(opened.document, items));
  });
}

Reply Server::createDocument(const std::string&, std::uint32_t tokenMode, const std::string& universe,
                             const std::string&) {
  return run([&] {
    require_instance();
    check_token_mode(tokenMode);
    const UniverseDescription description = read_universe_description(universe);
    const std::shared_ptr<const Universe> base = store_->universe(description.cuid, description.name);
    if (!base)
      throw Failure(Status::kNotFound,
                    "Universe " + description.cuid + " (" + description.name + ") not found");
    OpenDocument created;
    // A new document takes the universe's dictionary and a copy of its data provider with the
    // query cleared, so the first query must come from processDPCommands.
    created.document.dictionary = base->dictionary;
    DataProvider provider = base->data;
    provider.query = Query();
    created.document.data_providers.push_back(provider);
    const std::string token = sessions_.open(std::move(created));
    // The answer names the one data provider that was created.
    return wrapped(
        "DOCUMENTCREATED", token,
        "<DATAPROVIDER" + attribute("DPID", provider.id) + attribute("NAME", provider.name) + "/>");
  });
}

Reply Server::getDocumentInfosMDP(const std::string&, const std::string& docToken,
                                  const std::string& outputMode) {
  return run([&] {
    require_instance();
    // This is a read-only operation, so the token is not replaced and the answer echoes docToken.
    const OpenDocument opened = sessions_.get(docToken);
    const std::vector<OutputItem> items = read_output_mode(outputMode);
    return wrapped("DOCUMENTINFOS", docToken, document_sections(opened.document, items));
  });
}

Reply Server::getGroupsAndDomains(const std::string&) {
  return run([&] {
    require_instance();
    return groups_and_domains(store_->settings());
  });
}

Reply Server::processDPCommands(const std::string&, const std::string& docToken, std::uint32_t tokenMode,
                                const std::string& commands, bool) {
  return run([&] {
    require_instance();
    check_token_mode(tokenMode);
    OpenDocument opened = sessions_.get(docToken);
    std::vector<std::string> ran;
    // Queries replace their provider's query in command order, so a later command for the same
    // provider wins, and ran lists providers in that same order, repeats included.
    for (RunQuery& command : read_dp_commands(commands, opened.document)) {
      opened.document.data_provider(command.data_provider)->query = std::move(command.query);
      ran.push_back(command.data_provider);
    }
    const std::string token = sessions_.replace(docToken, opened);
    // The prompt dictionary covers only the providers just run and uses the answers given so far.
    return wrapped("DPCOMMANDSRESULT", token, prompt_dictionary(opened.document, ran, opened.prompt_answers));
  });
}

Reply Server::answerPrompts(const std::string&, const std::string& docToken, std::uint32_t tokenMode,
                            const std::string& promptAnswers, bool) {
  return run([&] {
    require_instance();
    check_token_mode(tokenMode);
    OpenDocument opened = sessions_.get(docToken);
    // An unknown prompt id throws before replace, so none of the answers in the same text are
    // kept; a known id replaces its earlier answer.
    for (PromptAnswer& answer : read_prompt_answers(promptAnswers)) {
      bool known = false;
      for (const DataProvider& provider : opened.document.data_providers) {
        for (const Prompt& prompt : provider.prompts) known = known || prompt.id == answer.id;
      }
      if (!known) throw Failure(Status::kNotFound, "Unknown prompt " + answer.id);
      opened.prompt_answers[answer.id] = std::move(answer.values);
    }
    const std::string token = sessions_.replace(docToken, opened);
    return wrapped("PROMPTSANSWERED", token, "");
  });
}

Reply Server::submitReport(const std::string&, const std::string& docToken, std::uint32_t tokenMode,
                           const std::string& reportSelector, const std::string& media,
                           const std::string& reportSpecification, bool, bool, std::uint32_t pagesMode) {
  return run([&] {
    require_instance();
    check_token_mode(tokenMode);
    // Only pagesMode 0 is simulated.
    if (pagesMode != 0) throw Failure(Status::kNotSupported, "Drilled pages are not supported");
    OpenDocument opened = sessions_.get(docToken);
    const std::string report_id = read_report_selector(reportSelector);
    check_media(media);
    Report report = read_report_spec(reportSpecification, report_id, opened.document);
    // Any other shape is rejected before the document changes.
    if (report.blocks.size() != 1 || report.blocks[0].kind != BlockKind::kVerticalTable) {
      throw Failure(Status::kNotSupported, "Only a report of one vertical table can be rendered");
    }
    // The block is copied before the report may be moved into the document.
    const Block block = report.blocks[0];
    bool replaced = false;
    // Every report with the same id is overwritten; when none exists, the report is appended.
    for (Report& existing : opened.document.reports) {
      if (existing.id == report.id) {
        existing = report;
        replaced = true;
      }
    }
    if (!replaced) opened.document.reports.push_back(std::move(report));
    const std::string token = sessions_.replace(docToken, opened);
    // The rows come from the new block with the session's current prompt answers.
    return wrapped("REPORTPAGE", token, table_rows(opened.document, block, opened.prompt_answers));
  });
}

Reply Server::getDPResults(const std::string&, const std::string& docToken, const std::string& dataProvider,
                           const std::string&, std::uint32_t format) {
  return run([&] {
    require_instance();
    // Only format 0 is simulated.
    if (format != 0)
      throw Failure(Status::kNotSupported, "Result format " + std::to_string(format) + " is not supported");
    const OpenDocument opened = sessions_.get(docToken);
    const DataProvider* provider = opened.document.data_provider(dataProvider);
    if (provider == nullptr) {
      // When no provider has the name, a text that parses as a count picks by position, so "1"
      // picks the second provider; a position out of range ends as not found.
      const auto position = parse_count(dataProvider);
      if (position && static_cast<std::size_t>(*position) < opened.document.data_providers.size()) {
        provider = &opened.document.data_providers[static_cast<std::size_t>(*position)];
      }
    }
    if (provider == nullptr) throw Failure(Status::kNotFound, "Unknown data provider " + dataProvider);
    // This is also read-only, so docToken is echoed.
    return wrapped("DPRESULTS", docToken,
                   data_provider_results(opened.document, *provider, opened.prompt_answers));
  });
}

Reply Server::saveDocumentToTemporaryMDP(const std::string&, const std::string& docToken,
                                         const std::string& outputMode, std::uint32_t tokenMode,
                                         std::uint32_t saveType, const std::string& properties) {
  return run([&] {
    require_instance();
    check_token_mode(tokenMode);
    check_save_type(saveType);
    OpenDocument opened = sessions_.get(docToken);
    const std::vector<OutputItem> items = read_output_mode(outputMode);
    // A temporary save changes only the session copy; it assigns no id, keeps nothing among the
    // saved documents and never calls the hook.
    SaveRecord save;
    save.kind = SaveRecord::Kind::kTemporary;
    save.properties = read_document_properties(properties);
    apply_properties(opened.document, save.properties);
    save.document_name = opened.document.name;
    const std::string token = sessions_.replace(docToken, opened);
    record(std::move(save));
    return wrapped("DOCUMENTSAVED", token, document_sections(opened.document, items));
  });
}

Reply Server::saveDocumentToPersonalMDP(const std::string& sessionKey, const std::string& docToken,
                                        std::uint32_t tokenMode, std::uint32_t saveType,
                                        const std::string& properties, const std::string&, bool flag) {
  return run([&] {
    require_instance();
    check_token_mode(tokenMode);
    check_save_type(saveType);
    OpenDocument opened = sessions_.get(docToken);
    SaveRecord save;
    save.kind = SaveRecord::Kind::kPersonal;
    save.flag = flag;
    save.properties = read_document_properties(properties);
    // The personal save is recorded with its flag, and all further work happens in
    // save_to_repository.
    return save_to_repository(sessionKey, docToken, opened, std::move(save));
  });
}

Reply Server::saveDocumentToCorporateMDP(const std::string& sessionKey, const std::string& docToken,
                                         std::uint32_t tokenMode, std::uint32_t saveType,
                                         const std::string& properties, const std::string& categories,
                                         const std::string& groups, const std::string& domain,
                                         const std::string&, bool flag) {
  return run([&] {
    require_instance();
    check_token_mode(tokenMode);
    check_save_type(saveType);
    // An empty domain is rejected before the token is looked up.
    if (domain.empty()) throw Failure(Status::kBadRequest, "No domain given");
    OpenDocument opened = sessions_.get(docToken);
    SaveRecord save;
    save.kind = SaveRecord::Kind::kCorporate;
    save.flag = flag;
    save.domain = domain;
    save.properties = read_document_properties(properties);
    save.categories = read_chosen_categories(categories);
    save.groups = read_chosen_groups(groups);
    // The domain becomes the document's repository before the hook sees it.
    opened.document.repository = domain;
    return save_to_repository(sessionKey, docToken, opened, std::move(save));
  });
}

Reply Server::sendDocumentMDP(const std::string& sessionKey, const std::string& docToken, std::uint32_t tokenMode,
                              std::uint32_t saveType, const std::string& properties,
                              const std::string& recipients, const std::string& domain, bool flag) {
  return run([&] {
    require_instance();
    check_token_mode(tokenMode);
    check_save_type(saveType);
    OpenDocument opened = sessions_.get(docToken);
    SaveRecord send;
    send.kind = SaveRecord::Kind::kSend;
    send.flag = flag;
    send.properties = read_document_properties(properties);
    send.recipients = read_recipients(recipients);
    send.domain = read_chosen_domain(domain);
    send.document_id = opened.document.id;
    send.document_name = opened.document.name;
    // A send reaches the hook, but the id it returns is ignored; the document gets no id and is
    // not kept among the saved documents.
    to_repository(sessionKey, send, opened.document);
    // The session copy is still stored back, and the answer carries the token that replace
    // returns.
    const std::string token = sessions_.replace(docToken, opened);
    record(std::move(send));
    return wrapped("DOCUMENTSENT", token, "");
  });
}

Reply Server::closeDocument(const std::string&, const std::string& docToken) {
  return run([&] {
    require_instance();
    // An unknown or already closed token gives kInvalidToken.
    if (!sessions_.close(docToken)) throw Failure(Status::kInvalidToken, "Invalid document token");
    return std::string("<DOCUMENTCLOSED/>");
  });
}

Reply Server::unsupported(const std::string& operation) {
  // This reply bypasses run and the instance check, so it comes back the same whatever the session
  // state.
  return Reply{static_cast<std::uint32_t>(Status::kNotSupported),
               "Operation " + operation + " is not simulated by this server"};
}

}  // namespace report_sim
