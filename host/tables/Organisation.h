// The suite's organisation as the generators read it: addresses, clients, branches, staff and
// business partners, tills (docs/suite-data.md). Readers and their errors as in host/Reader.h.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "host/Reader.h"

namespace vela::host {

// Key: id.
struct Address {
  int64_t id = 0;
  std::string name_1, name_2, name_3, street, house_no, postcode, city, country_code, phone, email;
};

// Key: client_no.
struct Client {
  int client_no = 0;
  int64_t partner_no = 0;
  std::string code, name;
};

// Key: branch_no. Carries its address (empty fields when it has none).
struct Branch {
  int branch_no = 0;
  std::string name;
  int client_no = 0;
  int64_t address_id = 0;
  std::string gln, tax_country, group_name;
  Address address;
};

// Key: client_no, staff_no, partner_no.
struct Staff {
  int64_t partner_no = 0;
  int client_no = 0;
  int64_t staff_no = 0;
  std::string surname, first_name;
};

// Key: partner_no.
struct BusinessPartner {
  int64_t partner_no = 0;
  int client_no = 0;
  int64_t short_no = 0;
  std::string name;
  int64_t address_id = 0;
  std::string iln, vat_id, customer_no;
  int64_t gpsr_address_id = 0;
  std::string roles;
};

// A till (Rechner) of the till list, with its branch and the client key of that branch's client
// (client_no, partner_no; 0, 0 when the client is unknown). Key: till_no.
struct Till {
  int till_no = 0;
  std::string name;
  int branch_no = 0;  // 0: no branch
  int client_no = 0;
  int64_t partner_no = 0;
};

class OrganisationTables {
 public:
  virtual ~OrganisationTables() = default;
  virtual std::unique_ptr<Reader<Address>> Addresses() = 0;
  virtual std::unique_ptr<Reader<Client>> Clients() = 0;
  virtual std::unique_ptr<Reader<Branch>> Branches() = 0;
  virtual std::unique_ptr<Reader<Staff>> StaffMembers() = 0;
  virtual std::unique_ptr<Reader<BusinessPartner>> BusinessPartners() = 0;
  virtual std::unique_ptr<Reader<Till>> Tills() = 0;
};

}  // namespace vela::host
