#include "tovik/setup/AlarmModel.h"

namespace tovik::setup {

AlarmModel::AlarmModel() = default;
AlarmModel::~AlarmModel() = default;

std::unique_ptr<AlarmModel> AlarmModel::Load(TiXmlDocument&, int) { return nullptr; }

void AlarmModel::Rebuild(TiXmlDocument&, int) const {}

}  // namespace tovik::setup
