#pragma once

#include "sync/RemoteCollection.h"

#include <QUrl>

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <utility>
#include <vector>

namespace quellora::test {

// A calendar collection in memory: ETags, sync tokens (or, with syncTokens off, a full listing
// each time) and a fault to inject: after `callsBeforeFailure` more calls, every call fails as
// a server that went away does.
class MemoryCollection final : public RemoteCollection {
 public:
  struct Stored {
    QByteArray etag;
    QByteArray body;
  };

  bool syncTokens = true;
  std::optional<int> callsBeforeFailure;
  // A failing change is made all the same, as when the answer is lost on the way back.
  bool answersLost = false;
  int calls = 0;
  // Runs as a fetch is answered: what happens elsewhere while the sync is on the network.
  std::function<void()> whileFetching;
  // A body the server will not store (as a server refuses a rule it cannot read).
  std::function<bool(const QByteArray &)> refuses;

  RemoteError Check() override { return Answer(); }

  RemoteResult<RemoteChanges> Changes(const QByteArray &token) override {
    RemoteResult<RemoteChanges> result{Answer()};
    if (!result.Ok()) return result;
    RemoteChanges &changes = result.value;
    bool ok = false;
    const std::size_t since = token.startsWith("t") ? token.mid(1).toULongLong(&ok) : 0;
    if (!syncTokens || !ok || since > log_.size()) {
      changes.complete = true;
      for (const auto &[href, stored] : resources_) changes.changed.push_back({href, stored.etag});
    } else {
      std::set<QString> named;
      for (std::size_t i = since; i < log_.size(); ++i) named.insert(log_[i]);
      for (const QString &href : named) {
        if (const auto found = resources_.find(href); found != resources_.end()) {
          changes.changed.push_back({href, found->second.etag});
        } else {
          changes.removed.push_back(href);
        }
      }
    }
    if (syncTokens) changes.token = "t" + QByteArray::number(log_.size());
    return result;
  }

  RemoteResult<std::vector<RemoteResource>> Fetch(const std::vector<QString> &hrefs) override {
    RemoteResult<std::vector<RemoteResource>> result{Answer()};
    if (!result.Ok()) return result;
    if (whileFetching) std::exchange(whileFetching, nullptr)();
    for (const QString &href : hrefs) {
      if (const auto found = resources_.find(href); found != resources_.end()) {
        result.value.push_back({href, found->second.etag, found->second.body});
      }
    }
    return result;
  }

  RemoteResult<QByteArray> Create(const QString &href, const QByteArray &body) override {
    RemoteResult<QByteArray> result{Answer()};
    if (!result.Ok() && !answersLost) return result;
    if (resources_.contains(href)) return {Refusal(RemoteStatus::PreconditionFailed)};
    if (refuses && refuses(body)) return {Refusal(RemoteStatus::Refused)};
    result.value = Put(href, body);
    return result;
  }

  RemoteResult<QByteArray> Replace(const QString &href, const QByteArray &body,
                                   const QByteArray &etag) override {
    RemoteResult<QByteArray> result{Answer()};
    if (!result.Ok() && !answersLost) return result;
    const auto found = resources_.find(href);
    if (found == resources_.end()) return {Refusal(RemoteStatus::NotFound)};
    if (found->second.etag != etag) return {Refusal(RemoteStatus::PreconditionFailed)};
    if (refuses && refuses(body)) return {Refusal(RemoteStatus::Refused)};
    result.value = Put(href, body);
    return result;
  }

  RemoteError Remove(const QString &href, const QByteArray &etag) override {
    RemoteError error = Answer();
    if (!error.Ok() && !answersLost) return error;
    const auto found = resources_.find(href);
    if (found == resources_.end()) return Refusal(RemoteStatus::NotFound);
    if (found->second.etag != etag) return Refusal(RemoteStatus::PreconditionFailed);
    Erase(href);
    return error;
  }

  QString HrefFor(const QString &uid) const override {
    return QStringLiteral("/cal/") + QString::fromLatin1(QUrl::toPercentEncoding(uid)) +
           QStringLiteral(".ics");
  }

  // What another client does, and what a test looks at; none of it counts as a call.
  QByteArray Put(const QString &href, const QByteArray &body) {
    QByteArray etag = "\"e" + QByteArray::number(++etags_) + "\"";
    resources_[href] = Stored{etag, body};
    log_.push_back(href);
    return etag;
  }
  void Erase(const QString &href) {
    resources_.erase(href);
    log_.push_back(href);
  }
  const std::map<QString, Stored> &Resources() const { return resources_; }

 private:
  static RemoteError Refusal(RemoteStatus status) {
    RemoteError error;
    error.status = status;
    error.words = status == RemoteStatus::Failed ? QStringLiteral("连接日历服务器失败")
                                                 : QStringLiteral("服务器拒绝了请求");
    return error;
  }
  RemoteError Answer() {
    ++calls;
    if (callsBeforeFailure && (*callsBeforeFailure)-- <= 0) {
      return Refusal(RemoteStatus::Failed);
    }
    return {};
  }

  std::map<QString, Stored> resources_;
  std::vector<QString> log_;  // the href each change touched, in order
  int etags_ = 0;
};

}  // namespace quellora::test
