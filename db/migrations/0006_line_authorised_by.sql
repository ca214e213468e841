-- The super user who allowed a receipt whose expiry was missing or too short, kept with the
-- line it allowed.
ALTER TABLE "AA02c" ADD COLUMN trn_auth_user varchar(20);
