// Test support: the suite's order documents with injected faults in front of the real ones: a
// document server that is not available, and documents the edit server cannot load. Every other
// service is the real host's.
//
//   FaultyDocumentsHost faulty(suite.host());
//   host::HostScope scope(faulty);
//   faulty.Docs().unloadable.insert(5);     // document 5 cannot be loaded
//   faulty.Docs().available = false;        // no document server at all
#pragma once

#include <set>

#include "host/Documents.h"
#include "host/Host.h"

namespace vela::testing {

class FaultyDocuments : public host::DocumentServices {
 public:
  explicit FaultyDocuments(host::DocumentServices& real) : real_(real) {}

  // When false, Available() reports false whatever the real service says; when true, the real
  // answer stands.
  bool available = true;
  // Document ids whose full load fails. Edit servers hold a reference to this set, so ids added
  // after EditServer() was called still take effect.
  std::set<int64_t> unloadable;

  bool Available() override { return available && real_.Available(); }
  void BeginReading() override { real_.BeginReading(); }
  void EndReading() override { real_.EndReading(); }
  std::unique_ptr<host::DocumentListServer> ListServer() override { return real_.ListServer(); }
  // Each call wraps a fresh real edit server. The wrapper refers to this object's set, so this
  // object must outlive every edit server it hands out.
  std::unique_ptr<host::DocumentEditServer> EditServer() override {
    return std::make_unique<Edit>(real_.EditServer(), unloadable);
  }
  std::string Gtin(int64_t article_id, int size_position) override {
    return real_.Gtin(article_id, size_position);
  }
  std::string CreateGtin(int64_t article_id, int size_position, std::string_view prefix) override {
    return real_.CreateGtin(article_id, size_position, prefix);
  }
  std::string ExternalCustomerId(int64_t customer, int kind_a, int kind_b) override {
    return real_.ExternalCustomerId(customer, kind_a, kind_b);
  }
  std::vector<host::ExternalCustomerIdKind> ExternalCustomerIdKinds() override {
    return real_.ExternalCustomerIdKinds();
  }
  void ApplyDocumentExport(const host::ShopExportStaging& staging, std::string_view stamp,
                           const std::vector<host::DocumentKey>& informed) override {
    real_.ApplyDocumentExport(staging, stamp, informed);
  }

 private:
  // Only Load is faulted; LoadHead and LoadChainLink reach the real server even for an unloadable
  // id.
  class Edit : public host::DocumentEditServer {
   public:
    Edit(std::unique_ptr<host::DocumentEditServer> real, const std::set<int64_t>& unloadable)
        : real_(std::move(real)), unloadable_(unloadable) {}
    std::optional<host::Document> Load(const host::DocumentKey& key) override {
      // The match is on key.id alone. Throwing ReadError, rather than returning an empty optional,
      // makes the caller see a failed read instead of a missing document.
      if (unloadable_.contains(key.id)) throw host::ReadError("document cannot be loaded");
      return real_->Load(key);
    }
    std::optional<host::DocumentHead> LoadHead(const host::DocumentKey& key) override {
      return real_->LoadHead(key);
    }
    std::optional<host::DocumentChainLink> LoadChainLink(const host::DocumentKey& key) override {
      return real_->LoadChainLink(key);
    }

   private:
    std::unique_ptr<host::DocumentEditServer> real_;
    const std::set<int64_t>& unloadable_;
  };

  // A reference to the real host's document services, which must outlive this object.
  host::DocumentServices& real_;
};

class FaultyDocumentsHost : public host::ForwardingHost {
 public:
  // docs_ wraps the real host's Documents() once, here; Documents() below swaps in the wrapper,
  // while ForwardingHost passes every other service through.
  explicit FaultyDocumentsHost(host::Host& real) : ForwardingHost(real), docs_(real.Documents()) {}
  FaultyDocuments& Docs() { return docs_; }
  host::DocumentServices& Documents() override { return docs_; }

 private:
  FaultyDocuments docs_;
};

}  // namespace vela::testing
