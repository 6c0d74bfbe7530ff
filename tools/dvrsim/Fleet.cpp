/*
 * Starts one simulated DVR per configuration entry and runs an HTTP admin server that steers them
 * by their place in the list. Start brings up each DVR with its optional two-way audio and opens
 * the admin port last, so the admin handlers see a finished list. Each handler below a DVR's path
 * looks that DVR up by index, calls it and answers with JSON, an empty 204 or an error text. Stop
 * ends the admin server before the DVRs, because its handlers read the list without a lock.
 */
#include "Fleet.h"

#include <cstdio>

#include <httplib.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "LoopbackPort.h"

namespace dvrsim {

Fleet::Fleet() = default;

// After an explicit Stop this does nothing more: admin_ is null and dvrs_ is empty.
Fleet::~Fleet() { Stop(); }

// All or nothing: when a DVR, a required voice port or the admin port fails, everything started
// before is stopped, and error, if given, holds the reason.
bool Fleet::Start(const FleetConfig& config, std::string* error) {
    for (const DvrConfig& c : config.dvrs) {
        auto dvr = std::make_unique<DvrServer>(c.state, c.port, c.address);
        std::string why;
        if (!dvr->Start(&why)) {
            if (error) *error = "DVR \"" + c.state.name + "\": " + why;
            Stop();
            return false;
        }
        // A negative voicePort means no two-way audio. A port the configuration gave must be had,
        // so its failure ends the whole start; otherwise the DVR runs on without audio and only a
        // warning is printed.
        if (c.voicePort >= 0 && !dvr->StartVoice(c.voiceAddress, c.voicePort, &why)) {
            if (c.voicePortGiven) {
                if (error) *error = "DVR \"" + c.state.name + "\": " + why;
                Stop();
                return false;
            }
            std::fprintf(stderr, "dvrsim: DVR \"%s\" has no two-way audio: %s\n", c.state.name.c_str(), why.c_str());
        }
        // The list owns the DVR only from here on. On the early returns above the local pointer
        // still owns it, so Stop does not reach it and it is destroyed on leaving the loop.
        dvrs_.push_back(std::move(dvr));
    }
    if (config.adminPort >= 0 && !StartAdmin(config.adminPort, error)) {
        Stop();
        return false;
    }
    return true;
}

void Fleet::Stop() {
    // stop() makes the serving thread return, and the join waits for that. Only then may the DVRs
    // go, since a running handler could still hold a pointer from dvrOf.
    if (admin_) {
        admin_->stop();
        if (adminThread_.joinable()) adminThread_.join();
        admin_.reset();
    }
    for (auto& dvr : dvrs_) dvr->Stop();
    dvrs_.clear();
}

// Registers all the routes first and starts serving at the end, so no request meets a half-filled
// route table.
bool Fleet::StartAdmin(int port, std::string* error) {
    admin_ = std::make_unique<httplib::Server>();
    auto json = [](httplib::Response& res, const std::string& body) { res.set_content(body, "application/json"); };
    auto bad = [](httplib::Response& res, int status, const std::string& why) {
        res.status = status;
        res.set_content(why + "\n", "text/plain");
    };
    // The DVR a path names, or null (the reply is then set).
    auto dvrOf = [this, bad](const httplib::Request& req, httplib::Response& res) -> DvrServer* {
        // The patterns of the routes using this admit one to four digits, so stoul can neither
        // throw nor overflow. With three DVRs, 2 is the last valid index and 3 gets the 404.
        std::size_t index = std::stoul(req.matches[1].str());
        if (index >= dvrs_.size()) {
            bad(res, 404, "no such DVR");
            return nullptr;
        }
        return dvrs_[index].get();
    };

    admin_->Get("/dvrs", [this, json](const httplib::Request&, httplib::Response& res) {
        QJsonArray list;
        for (std::size_t i = 0; i < dvrs_.size(); ++i) {
            const std::string name = dvrs_[i]->Read([](const DeviceState& s) { return s.name; });
            list.append(QJsonObject{{"index", static_cast<int>(i)}, {"name", QString::fromStdString(name)}, {"address", QString::fromStdString(dvrs_[i]->Address())}, {"port", dvrs_[i]->Port()},
                                     {"voice_port", dvrs_[i]->Voice().Port()}});
        }
        json(res, QJsonDocument(list).toJson(QJsonDocument::Compact).toStdString());
    });
    admin_->Get(R"(/dvrs/(\d{1,4})/state)", [dvrOf, json](const httplib::Request& req, httplib::Response& res) {
        if (DvrServer* dvr = dvrOf(req, res)) json(res, StateToJson(dvr->State()));
    });
    admin_->Post(R"(/dvrs/(\d{1,4})/state)", [dvrOf, bad](const httplib::Request& req, httplib::Response& res) {
        DvrServer* dvr = dvrOf(req, res);
        if (!dvr) return;
        std::string why;
        bool ok = false;
        // The lambda writes ok and why by reference, so the result is known once Update returns.
        // The reply is made after that, outside the state's lock.
        dvr->Update([&](DeviceState& s) { ok = ApplyStateJson(req.body, s, &why); });
        if (!ok) return bad(res, 400, why);
        res.status = 204;
    });
    admin_->Get(R"(/dvrs/(\d{1,4})/config)", [dvrOf, json](const httplib::Request& req, httplib::Response& res) {
        if (DvrServer* dvr = dvrOf(req, res)) json(res, ConfigTreeToJson(dvr->State()));
    });
    admin_->Get(R"(/dvrs/(\d{1,4})/journal)", [dvrOf, json](const httplib::Request& req, httplib::Response& res) {
        if (DvrServer* dvr = dvrOf(req, res)) json(res, JournalToJson(dvr->Requests()));
    });
    admin_->Delete(R"(/dvrs/(\d{1,4})/journal)", [dvrOf](const httplib::Request& req, httplib::Response& res) {
        if (DvrServer* dvr = dvrOf(req, res)) {
            dvr->ClearJournal();
            res.status = 204;
        }
    });
    admin_->Get(R"(/dvrs/(\d{1,4})/connections)", [dvrOf, json](const httplib::Request& req, httplib::Response& res) {
        if (DvrServer* dvr = dvrOf(req, res)) json(res, "{\"count\":" + std::to_string(dvr->ConnectionCount()) + "}");
    });
    admin_->Post(R"(/dvrs/(\d{1,4})/faults)", [dvrOf, bad](const httplib::Request& req, httplib::Response& res) {
        DvrServer* dvr = dvrOf(req, res);
        if (!dvr) return;
        Fault fault;
        std::string why;
        // AddFault is reached only when the body parsed, so a refused request leaves the DVR's
        // faults as they were.
        if (!ParseFaultJson(req.body, fault, &why)) return bad(res, 400, why);
        dvr->AddFault(std::move(fault));
        res.status = 204;
    });
    admin_->Delete(R"(/dvrs/(\d{1,4})/faults)", [dvrOf](const httplib::Request& req, httplib::Response& res) {
        if (DvrServer* dvr = dvrOf(req, res)) {
            dvr->ClearFaults();
            res.status = 204;
        }
    });
    admin_->Post(R"(/dvrs/(\d{1,4})/release)", [dvrOf](const httplib::Request& req, httplib::Response& res) {
        if (DvrServer* dvr = dvrOf(req, res)) {
            dvr->Release();
            res.status = 204;
        }
    });
    admin_->Get(R"(/dvrs/(\d{1,4})/live)", [dvrOf, json](const httplib::Request& req, httplib::Response& res) {
        if (DvrServer* dvr = dvrOf(req, res)) json(res, LiveToJson(dvr->Live(), dvr->State()));
    });
    // The pattern lists the actions, so any other word matches no route and gets the server's own
    // 404. The voice route below takes any word and leaves the refusal, a 400, to
    // ApplyVoiceAction.
    admin_->Post(R"(/dvrs/(\d{1,4})/live/(status|dido|notice|text|analytics|drop|stall))",
                 [dvrOf, bad](const httplib::Request& req, httplib::Response& res) {
                     DvrServer* dvr = dvrOf(req, res);
                     if (!dvr) return;
                     // Only the count is taken under the state's lock, which is free again before
                     // the action runs: LiveHub::SetStatusWord, for one, updates that same state.
                     const int channels = dvr->Read([](const DeviceState& s) { return s.channels; });
                     std::string why;
                     if (!ApplyLiveJson(req.matches[2].str(), req.body, channels, dvr->Live(), &why))
                         return bad(res, 400, why);
                     res.status = 204;
                 });

    admin_->Get(R"(/dvrs/(\d{1,4})/voice)", [dvrOf, json](const httplib::Request& req, httplib::Response& res) {
        if (DvrServer* dvr = dvrOf(req, res)) json(res, VoiceToJson(dvr->Voice()));
    });
    admin_->Post(R"(/dvrs/(\d{1,4})/voice/([a-z_0-9]+))", [dvrOf, bad](const httplib::Request& req, httplib::Response& res) {
        DvrServer* dvr = dvrOf(req, res);
        if (!dvr) return;
        std::string why;
        if (!ApplyVoiceAction(req.matches[2].str(), req.body, dvr->Voice(), &why)) return bad(res, 400, why);
        res.status = 204;
    });

    adminPort_ = ServeOnLoopback(*admin_, port, adminThread_);
    // Dropping the server here leaves admin_ null, so the Stop that follows in Start skips the
    // admin part.
    if (adminPort_ <= 0) {
        if (error) *error = "cannot listen on 127.0.0.1:" + std::to_string(port) + " for the admin port";
        admin_.reset();
        return false;
    }
    return true;
}

}  // namespace dvrsim
